// Archives made to hurt: each ends cleanly, nothing written outside, nothing blown.
//
// Archives made to hurt: every one must end cleanly, with nothing written outside the
// destination and no memory or disk blown.
#include "tests/archive/SystemCases.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;
using namespace std::string_literals;

namespace {

// Works on its own copy of the entry, so a case can give one record a false offset inline and
// leave the entry it was built from unchanged.
TEntry WithOffset(TEntry e, std::uint32_t offset) {
    e.Offset = offset;
    return e;
}

// Builds from the leaf outwards: the innermost "d" holds the file and each pass wraps one more "d"
// around it. The unnamed root comes on top, so DeepTree(999) makes 1000 groups, which the walk
// still takes, and DeepTree(1000) makes 1001, which it refuses.
TEntry DeepTree(int depth) {
    TEntry inner = Group("d", {Stored("leaf", "x")});
    for (int i = 1; i < depth; ++i)
        inner = Group("d", {std::move(inner)});
    return Group("", {std::move(inner)});
}

// The longest path of anything below `root`, in characters.
std::size_t LongestPath(const std::string& root) {
    // Stays 0 for an empty folder; a `root` that does not exist makes the iterator throw instead.
    std::size_t longest = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        longest = std::max(longest, e.path().string().size());
    return longest;
}

// The longest path of "d/d/d..." folders below `out` that fits 259 characters.
std::size_t MaxFolderPath(const std::string& out) {
    std::size_t length = out.size();
    // Each deeper folder costs two characters, a separator and "d". An `out` of 50 characters
    // grows to 258, since 260 would not fit, while one of 51 reaches 259 exactly.
    while (length + 2 <= 259)
        length += 2;
    return length;
}

TEST(HostileArchives, EndCleanlyInsideTheDestination) {
    // Each case gives a name, a maker for the archive's bytes, the error the run must end with
    // (nullopt when it must finish) and, where needed, a check of the destination.
    const std::vector<THostileCase> cases = {
        {"name with a slash into a missing folder",
         [] { return BuildArchive(Group("", {Stored("x/y.txt", "1")})).Bytes; },
         "Invalid filename"},
        {"name with a slash into an existing folder",
         [] {
             // The empty group "x" comes first, so its folder is there by the time "x/y.txt" is
             // written; without it the same name ends in "Invalid filename", as in the case
             // before.
             return BuildArchive(Group("", {Group("x", {}), Stored("x/y.txt", "1")})).Bytes;
         },
         std::nullopt,
         [](const std::string& out) { EXPECT_EQ(Slurp(out + NativePath("/x/y.txt")), "1"); }},
        {"absolute-looking name stays inside",
         [] { return BuildArchive(Group("", {Stored("/etc", "1")})).Bytes; }, std::nullopt,
         [](const std::string& out) { EXPECT_EQ(Slurp(out + NativePath("/etc")), "1"); }},
        {"undefined Windows-1251 byte",
         [] { return BuildArchive(Group("", {Stored("a\x98.txt", "1")})).Bytes; }, std::nullopt,
         [](const std::string& out) { EXPECT_EQ(ListDir(out), Lines{"a\xEF\xBF\xBD.txt"}); }},
        {"dot-dot in every spelling",
         [] {
             // The group ".." is not entered either, so its harmless "y" must be absent too.
             return BuildArchive(
                        Group("", {Stored("..", "1"), Stored("../x", "1"), Stored("..\\x", "1"),
                                   Group("..", {Stored("y", "1")}), Stored("a/../../../x", "1")}))
                 .Bytes;
         },
         std::nullopt, [](const std::string& out) { EXPECT_TRUE(ListDir(out).empty()); }},
        {"item offset into the middle of the records",
         [] { return BuildArchive(Group("", {WithOffset(Stored("r", "1"), 4 + 12 + 60)})).Bytes; },
         std::nullopt,
         [](const std::string& out) { EXPECT_EQ(Slurp(out + NativePath("/r")), "\0"s); }},
        {"group offset into the middle of a record",
         [] {
             // The root's header starts at 4 and takes 12 bytes, so 4 + 12 + 3 = 19 lies three
             // bytes into the first record. Whatever stands there is taken for g's header, and
             // following it runs off the archive's end.
             return BuildArchive(Group("", {WithOffset(Group("g", {Stored("a", "1")}), 4 + 12 + 3),
                                            Stored("z", "1")}))
                 .Bytes;
         },
         "Read beyond end of file"},
        {"chunk length past the end",
         [] {
             TEntry e = Compressed("c", TextData(1000));
             TBytes block;
             // The largest length that still fits a signed 32-bit word, followed by a single byte.
             // It damages just this item; 0x80000000 would end the whole run with "I/O error 22".
             AppendWord(block, 0x7FFFFFFF);
             block.push_back(1);
             e.Block = block;
             return BuildArchive(Group("", {e})).Bytes;
         },
         "Incomplete files: 1"},
        {"huge sizes with tiny data",
         [] {
             TEntry s = Stored("s", "x");
             // Changes only the size claimed: one byte of data stands for 2147483632.
             s.Size = 0x7FFFFFF0;
             TEntry c = Compressed("c", TextData(10));
             c.Size = 0x7FFFFFF0;
             return BuildArchive(Group("", {s, c})).Bytes;
         },
         "Incomplete files: 2",
         [](const std::string& out) {
             ExpectSparse(out + NativePath("/s"), 0x7FFFFFF0);
             ExpectSparse(out + NativePath("/c"), 0x7FFFFFF0);
         }},
        {"the largest size with tiny data",
         [] {
             TEntry big = Stored("big", "tiny");
             // 2^31 - 1 is the top of the range: a stored item of 0x80000000 bytes ends the run
             // with "I/O error 22" instead of counting as incomplete.
             big.Size = 0x7FFFFFFF;
             return BuildArchive(Group("", {big})).Bytes;
         },
         "Incomplete files: 1",
         [](const std::string& out) { ExpectSparse(out + NativePath("/big"), 0x7FFFFFFF); }},
        {"a thousand nested groups", [] { return BuildArchive(DeepTree(999)).Bytes; },
         "Invalid filename", // the leaf's path is far over 259 characters
         [](const std::string& out) { EXPECT_EQ(LongestPath(out), MaxFolderPath(out)); }},
        {"a group that is its own child",
         [] {
             // The root's header is at 4: a group pointing there holds itself again.
             return BuildArchive(Group("", {WithOffset(Group("d", {}), 4)})).Bytes;
         },
         "Range check error",
         [](const std::string& out) { EXPECT_EQ(LongestPath(out), MaxFolderPath(out)); }},
        {"passed-over items at the highest offset",
         [] {
             // 0xFFFFFFFC + 4 is 2^32, an overflow for an item that is unpacked. A refused name
             // and an odd kind are passed over before their offsets matter, so the run must still
             // reach "after".
             return BuildArchive(Group("", {WithOffset(Stored("../x", "1"), 0xFFFFFFFC),
                                            WithOffset(OtherKind("odd", 7), 0xFFFFFFFC),
                                            Stored("after", "2")}))
                 .Bytes;
         },
         std::nullopt, [](const std::string& out) { EXPECT_EQ(ListDir(out), Lines{"after"}); }},
        {"one group too deep", [] { return BuildArchive(DeepTree(1000)).Bytes; },
         "Range check error"},
    };
    // `cases` is const, so the system's own cases are added to a copy.
    std::vector<THostileCase> all = cases;
    for (auto& c : SystemHostileCases())
        all.push_back(std::move(c));
    for (const auto& c : all) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        // Three levels down, so that a climb shows up inside the temporary folder: "../x" would
        // land in a/b and "a/../../../x" in a. The listings below look at each of these levels.
        const std::string dest = dir / "a/b/out";
        EXPECT_EQ(RunArchive(dir, c.Make(), dest).Error, c.Error);
        EXPECT_EQ(ListDir(dir.Path()), (Lines{"a", "in.pkg"}));
        EXPECT_EQ(ListDir(dir / "a"), Lines{"b"});
        // Also demands that the destination exists after a run that ended in an error.
        EXPECT_EQ(ListDir(dir / "a/b"), Lines{"out"});
        c.Check(dest);
    }
}

} // namespace
