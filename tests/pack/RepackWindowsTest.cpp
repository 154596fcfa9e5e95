// Repacking on Windows, whose file systems ignore the case of names.
//
// Repacking a folder on Windows, whose file systems take names that differ only in case as one:
// the folder holds what unpacking wrote there, one file for all the items of such names.
#include "tests/pack/PackHelpers.h"
#include "tests/support/RunHelpers.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

// Items whose paths differ only in case were unpacked one over the other, the last one's content
// standing: left unchanged, the folder repacks to the archive itself, and a change to the file
// is packed into the last of them alone.
TEST(RepackWindows, PathsDifferingInCaseAreTheOneFileUnpackingWrote) {
    TTempDir dir;
    const TBytes archive =
        BuildArchive(
            Group("", {Stored("A.txt", "first"), Stored("a.txt", "second"),
                       Group("Data", {Stored("x", "one")}), Group("data", {Stored("X", "two")}),
                       Stored(AnsiName("ЁЖ"), "upper"), Stored(AnsiName("ёж"), "lower")}))
            .Bytes;
    WriteFile(dir / "in.pkg", archive);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "out"), "");

    const TRepackRun same = Repack(dir / "in.pkg", dir / "out", dir / "same.pkg");
    EXPECT_EQ(same.Error(), "");
    EXPECT_EQ(same.Tally.Files, 0u);
    EXPECT_TRUE(same.Notes.empty());
    EXPECT_EQ(ReadFile(dir / "same.pkg"), archive);

    WriteFile(dir / "out/A.TXT", ToBytes("changed"));
    const TRepackRun changed = Repack(dir / "in.pkg", dir / "out", dir / "changed.pkg");
    EXPECT_EQ(changed.Error(), "");
    EXPECT_EQ(changed.Tally.Files, 1u);
    EXPECT_TRUE(changed.Notes.empty());
    ASSERT_EQ(Unpack(dir / "changed.pkg", dir / "check"), "");
    EXPECT_EQ(Slurp(dir / "check/a.txt"), "changed");
    EXPECT_EQ(Slurp(dir / "check/data/x"), "two");
    EXPECT_EQ(Slurp(dir / "check/ёж"), "lower");
}

// A file whose name differs in case from its item's is the item's file: packed, and not told as
// one the archive does not name.
TEST(RepackWindows, AFileNamedInAnotherCaseIsItsItemsFile) {
    TTempDir dir;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Group("Sub", {Stored("b.txt", "old")})})).Bytes);
    std::filesystem::create_directories(PathOf(dir / "out/SUB"));
    WriteFile(dir / "out/SUB/B.TXT", ToBytes("new"));
    const TRepackRun run = Repack(dir / "in.pkg", dir / "out", dir / "new.pkg");
    EXPECT_EQ(run.Error(), "");
    EXPECT_EQ(run.Tally.Files, 1u);
    EXPECT_TRUE(run.Notes.empty()) << run.Notes.front().Path << ": " << run.Notes.front().Text;
    ASSERT_EQ(Unpack(dir / "new.pkg", dir / "check"), "");
    EXPECT_EQ(Slurp(dir / "check/Sub/b.txt"), "new");
}
