// Paths as a POSIX system splits them: '/' alone separates.
#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace dorvane;

namespace {

TEST(Paths, FileNamePartAndCharacterCount) {
    EXPECT_EQ(FileNamePart("/a/b/rus.dat"), "rus.dat");
    EXPECT_EQ(FileNamePart("rus.dat"), "rus.dat");
    EXPECT_EQ(FileNamePart("a\\b.dat"), "a\\b.dat"); // a backslash is a name character here
    EXPECT_EQ(ParentPart("/a/b/rus.dat"), "/a/b");
    EXPECT_EQ(ContainingFolder("/a/b/rus.dat"), "/a/b");
    EXPECT_EQ(ContainingFolder("/rus.dat"), "/");
    EXPECT_EQ(ContainingFolder("rus.dat"), ".");
    EXPECT_EQ(ContainingFolder(""), "");
    EXPECT_EQ(PathChars("abc"), 3u);
    EXPECT_EQ(PathChars("Имя"), 3u);
}

} // namespace
