// What only a POSIX system shows of a single-file run: permission bits.
#include "tests/support/RunHelpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// Unpacks over an existing file of mode 0640 and checks, for both signatures, that the content is
// new while the mode stays.
TEST(ZlFiles, AReplacedOutputKeepsItsPermissionBits) {
    for (bool zl01 : {true, false}) {
        SCOPED_TRACE(zl01 ? "ZL01" : "ZL02");
        TTempDir dir;
        TFakeOps ops;
        const TBytes content = ToBytes("new content");
        WriteFile(dir / "f.dat", zl01 ? Zl01(content) : Zl02(content));
        ::mkdir((dir / "out").c_str(), 0777);
        // The mode is set after this write, by chmod, because chmod is not filtered by the umask.
        WriteFile(dir / "out/f.dat", ToBytes("old"));
        ::chmod((dir / "out/f.dat").c_str(), 0640);
        ASSERT_EQ(RunZlFile(ops, dir / "f.dat", dir / "out"), std::nullopt);
        EXPECT_EQ(Slurp(dir / "out/f.dat"), "new content");
        struct stat st {};
        ASSERT_EQ(::stat((dir / "out/f.dat").c_str(), &st), 0);
        // A file newly created under the common umask 022 would show 0644 here.
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
}

} // namespace
