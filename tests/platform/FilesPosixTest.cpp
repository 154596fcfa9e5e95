// Files as only a POSIX system has them: unnamed, permissions, sparse, other users.
//
// What only a POSIX system does or shows: files with no name, permission bits, sparse files,
// other users.
#include "platform/OutputFile.h"
#include "platform/RunError.h"
#include "tests/fixtures/ZlBuilder.h"
#include "tests/support/RunHelpers.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using dorvane::test::ErrorOf;
using dorvane::test::ListDir;
using dorvane::test::TTempDir;

namespace {

TEST(OutputFile, NewFileHasNoNameUntilCommitted) {
    TTempDir dir;
    {
        TOutputFile out(dir / "new.bin");
        out.Write("abc", 3);
        EXPECT_TRUE(ListDir(dir.Path()).empty()); // nothing under any name while written
    }                                             // failed: never committed
    EXPECT_TRUE(ListDir(dir.Path()).empty());

    TOutputFile out(dir / "new.bin");
    out.Write("abc", 3);
    out.Commit(3);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"new.bin"});
    EXPECT_EQ(ReadFile(dir / "new.bin"), ToBytes("abc"));
}

TEST(OutputFile, ReplacedFileSurvivesUntilCommitAndKeepsItsMode) {
    TTempDir dir;
    WriteFile(dir / "old.bin", ToBytes("previous"));
    ::chmod((dir / "old.bin").c_str(), 0640);
    {
        TOutputFile out(dir / "old.bin");
        out.Write("new!", 4);
        EXPECT_EQ(ReadFile(dir / "old.bin"), ToBytes("previous"));
    } // failed: never committed
    EXPECT_EQ(ReadFile(dir / "old.bin"), ToBytes("previous"));
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"old.bin"});

    TOutputFile out(dir / "old.bin");
    out.Write("new!", 4);
    out.Commit(4);
    EXPECT_EQ(ReadFile(dir / "old.bin"), ToBytes("new!"));
    struct stat st {};
    ::stat((dir / "old.bin").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"old.bin"});
}

TEST(OutputFile, CommitExtendsWithASparseZeroTail) {
    TTempDir dir;
    constexpr std::uint64_t size = 1ull << 30;
    TOutputFile out(dir / "sparse.bin");
    out.Write("xy", 2);
    out.Commit(size);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "sparse.bin").c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), size);
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, 1u << 20); // no disk taken
}

} // namespace

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs `body` in a child process as an ordinary user (when the tests run as root), so that
// permissions apply; returns the child's report.
std::string AsOrdinaryUser(const std::function<std::string()>& body) {
    return dorvane::test::InChild([&body]() -> std::string {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "cannot become an ordinary user";
        return body();
    });
}

} // namespace

TEST(OutputFile, PermissionBitsOfNewAndReplacedFiles) {
    TTempDir dir;
    const mode_t oldMask = ::umask(027);
    // A file is read-only only when no one may write it: one the owner may not write but the
    // group or others may is replaced like any other.
    struct {
        const char* Name;
        std::optional<mode_t> Old; // none: a new file
        mode_t Expected;
        const char* Error = "";
    } const cases[] = {
        {"new file: 0666 less the umask", std::nullopt, 0640},
        {"replacement keeps the old bits", 0604, 0604},
        {"set-user-ID, set-group-ID and sticky are dropped", 07755, 0755},
        {"set-user-ID alone", 04711, 0711},
        {"the group may write, the owner not", 0464, 0464},
        {"others may write, the owner not", 0646, 0646},
        {"others alone may write", 0442, 0442},
        {"no one may write", 0444, 0444, "File access denied"},
        {"no one may write, all may run it", 0555, 0555, "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir / "f";
        std::filesystem::remove(path);
        if (c.Old) {
            WriteFile(path, ToBytes("old"));
            ASSERT_EQ(::chmod(path.c_str(), *c.Old), 0);
        }
        EXPECT_EQ(ErrorOf([&] {
                      TOutputFile out(path);
                      out.Write("new", 3);
                      out.Commit(3);
                  }),
                  c.Error);
        EXPECT_EQ(ModeOf(path), c.Expected);
        EXPECT_EQ(dorvane::test::Slurp(path), *c.Error ? "old" : "new");
        EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"f"}); // no temporary left
    }
    ::umask(oldMask);
}

TEST(OutputFile, FolderThatTakesNoNewFileGetsItsFileRewrittenInPlace) {
    TTempDir dir;
    const std::string folder = dir / "shared";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0); // the user may not add files here
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    WriteFile(folder + "/mine", ToBytes("old content, longer"));
    WriteFile(folder + "/theirs", ToBytes("keep"));
    // A file with a second name elsewhere: rewriting it would change that one too.
    WriteFile(dir / "elsewhere", ToBytes("linked"));
    ASSERT_EQ(::link((dir / "elsewhere").c_str(), (folder + "/linked").c_str()), 0);
    ::chmod((dir / "elsewhere").c_str(), 0666);
    ::chmod((folder + "/mine").c_str(), 0666);
    ::chmod((folder + "/theirs").c_str(), 0644);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((folder + "/mine").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown((folder + "/linked").c_str(), 65534, 65534), 0);
    } else {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    struct stat before {};
    ::stat((folder + "/mine").c_str(), &before);

    const std::string result = AsOrdinaryUser([&] {
        std::string report;
        report += ErrorOf([&] {
            TOutputFile out(folder + "/mine");
            out.Write("new", 3);
            out.Commit(3);
        });
        report += "|" + ErrorOf([&] { TOutputFile out(folder + "/theirs"); });
        report += "|" + ErrorOf([&] { TOutputFile out(folder + "/added"); });
        report += "|" + ErrorOf([&] { TOutputFile out(folder + "/linked"); });
        return report;
    });
    if (::geteuid() != 0)
        ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(result, "|File access denied|File access denied|File access denied");
    EXPECT_EQ(dorvane::test::Slurp(dir / "elsewhere"), "linked");
    EXPECT_EQ(dorvane::test::Slurp(folder + "/mine"), "new");
    struct stat after {};
    ::stat((folder + "/mine").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino); // the same file, rewritten
    EXPECT_EQ(dorvane::test::Slurp(folder + "/theirs"), "keep");
    EXPECT_EQ(ListDir(folder), (std::vector<std::string>{"linked", "mine", "theirs"}));
}
