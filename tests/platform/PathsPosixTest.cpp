// Paths as a POSIX system splits them: '/' alone separates.
#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace dorvane;

namespace {

TEST(Paths, OnlySlashSeparates) {
    EXPECT_EQ(FileNamePart("a\\b.dat"), "a\\b.dat"); // a backslash is a name character here
    EXPECT_EQ(ContainingFolder("/a/b/rus.dat"), "/a/b");
    EXPECT_EQ(ContainingFolder("/rus.dat"), "/");
}

} // namespace
