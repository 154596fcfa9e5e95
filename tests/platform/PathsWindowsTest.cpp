// Paths as Windows splits them.
//
// Paths as Windows splits them: '\' and '/' separate, a drive's name ends at ':', and a path
// may start at a drive, at the current drive's root or at a server's share.
#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace dorvane;

namespace {

TEST(WindowsPaths, BackslashJoinsAndEitherSeparatorSplits) {
    EXPECT_EQ(PathDelim, '\\');
    EXPECT_EQ(JoinPath("C:\\x", "a.txt"), "C:\\x\\a.txt");
    struct TCase {
        const char* Path;
        const char* Name;
        const char* Parent;
    };
    const TCase cases[] = {
        {"C:\\a\\b\\rus.dat", "rus.dat", "C:\\a\\b"},
        {"C:/a/b/rus.dat", "rus.dat", "C:/a/b"},
        {"a\\b/rus.dat", "rus.dat", "a\\b"},
        {"a/b\\rus.dat", "rus.dat", "a/b"},
        {"C:rus.dat", "rus.dat", "C"},
        {"rus.dat", "rus.dat", ""},
        {"C:\\", "", "C:"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNamePart(c.Path), c.Name) << c.Path;
        EXPECT_EQ(ParentPart(c.Path), c.Parent) << c.Path;
    }
}

TEST(WindowsPaths, RootsAreOnlyDrivesAndShares) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},       {"C:", true}, {"\\\\server\\share", true},     {"//server/share", true},
        {"C:\\a", false}, {"a", false}, {"\\\\server\\share\\a", false},
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ(IsRootOnly(path), root) << path;
}

// Archive names make folders at either separator.
TEST(WindowsPaths, ArchiveNamesSplitAtBothSeparators) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"a\\b", 1},
        {"a/b", 1},
        {"a\\b/c", 3},
        {"a/b\\c", 3},
        {"a:b", std::string::npos},
        {"abc", std::string::npos},
    };
    for (const auto& [name, at] : cases)
        EXPECT_EQ(LastNameSeparator(name), at) << name;
}

} // namespace
