// An archive's contents as the window's tree: read in one pass, linked, and kept up to an error.
#include "window/Contents.h"

#include "archive/ArchiveListing.h"
#include "tests/support/RunHelpers.h"
#include "tests/window/ContentsTrees.h"

#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// Each holder's children, found the slow way: the entries whose Parent it is, in order.
std::vector<std::uint32_t> ChildrenByParent(const TContents& contents, std::int32_t parent) {
    std::vector<std::uint32_t> children;
    // Going up by index makes the result ascending, so comparing it with Children checks the order
    // as well as the members.
    for (std::uint32_t i = 0; i < contents.Count(); ++i)
        if (contents.Entry(i).Parent == parent)
            children.push_back(i);
    return children;
}

// Parents, depths, ends and children agree, whatever the tree: checked on every tree read.
void ExpectLinked(const TContents& contents) {
    // The walk relies on ContentsRoot being the value just before entry 0, so that one step leads
    // to the first entry. The count is cast to signed because a negative holder compared with an
    // unsigned count would turn huge and end the loop at once.
    for (std::int32_t holder = ContentsRoot; holder < static_cast<std::int32_t>(contents.Count());
         ++holder) {
        const auto children = contents.Children(holder);
        EXPECT_EQ(std::vector<std::uint32_t>(children.begin(), children.end()),
                  ChildrenByParent(contents, holder))
            << "children of " << holder;
    }
    for (std::uint32_t i = 0; i < contents.Count(); ++i) {
        const TContentsEntry& e = contents.Entry(i);
        // Fatal because the loop below indexes entries up to End. It leaves only this function:
        // the calling test goes on.
        ASSERT_LE(e.End, contents.Count());
        // An entry's descendants are the run from the next index up to End. In ContentsTree,
        // "data" is entry 1 and ends at 8, so entries 2 to 7 must lie deeper than depth 0.
        for (std::uint32_t j = i + 1; j < e.End; ++j) // its descendants: their groups lead to it
            EXPECT_GT(contents.Entry(j).Depth, e.Depth) << e.Path << " holds " << j;
        // An End that stops short among the descendants fails here, as one that runs too far fails
        // above. An End equal to the count has no entry to look at.
        if (e.End < contents.Count()) {
            EXPECT_LE(contents.Entry(e.End).Depth, e.Depth) << e.Path << " ends at " << e.End;
        }
    }
}

TEST(Contents, ReadsTheTreeInWalkOrder) {
    struct TRow {
        std::string Path;
        std::string Name;
        std::string Parent; // its path, "" for the top level
        std::uint32_t Depth;
        std::uint32_t Below; // how many entries lie below it
        TListedKind Kind;
    };
    using K = TListedKind;
    const TRow rows[] = {
        {"readme.txt", "readme.txt", "", 0, 0, K::Stored},
        {"data", "data", "", 0, 6, K::Group},
        {"data/a.TXT", "a.TXT", "data", 1, 0, K::Stored},
        {"data/b.bin", "b.bin", "data", 1, 0, K::Compressed},
        {"data/deep", "deep", "data", 1, 2, K::Group},
        {"data/deep/c.txt", "c.txt", "data/deep", 2, 0, K::Stored},
        {"data/deep/empty", "empty", "data/deep", 2, 0, K::Group},
        {"data/odd", "odd", "data", 1, 0, K::Unknown},
        {"Папка", "Папка", "", 0, 3, K::Group},
        {"Папка/Файл.txt", "Файл.txt", "Папка", 1, 0, K::Stored},
        {"Папка/ЁЛКА", "ЁЛКА", "Папка", 1, 0, K::Stored},
        {"Папка/Ґ.dat", "Ґ.dat", "Папка", 1, 0, K::Stored},
        {"star", "star", "", 0, 7, K::Group},
        {"star/a*b", "a*b", "star", 1, 0, K::Stored},
        {"star/aXb", "aXb", "star", 1, 0, K::Stored},
        {"star/[x].txt", "[x].txt", "star", 1, 0, K::Stored},
        {"star/x.txt", "x.txt", "star", 1, 0, K::Stored},
        {"star/q?", "q?", "star", 1, 0, K::Stored},
        {"star/qq", "qq", "star", 1, 0, K::Stored},
        {"star/back\\slash", "back\\slash", "star", 1, 0, K::Stored},
        {"../up", "../up", "", 0, 0, K::Skipped},
        {"g/..", "g/..", "", 0, 0, K::Skipped},
        {"dir/inner.txt", "dir/inner.txt", "", 0, 0, K::Stored}, // its name holds the '/'
    };
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(ContentsTree()).Bytes);
    const TContents contents = TContents::Read(dir / "in.pkg");
    EXPECT_EQ(contents.ErrorText(), "");
    EXPECT_EQ(contents.ErrorFile(), "");
    ASSERT_EQ(contents.Count(), std::size(rows));
    for (std::uint32_t i = 0; i < contents.Count(); ++i) {
        const TContentsEntry& e = contents.Entry(i);
        const TRow& row = rows[i];
        SCOPED_TRACE(row.Path);
        EXPECT_EQ(e.Path, row.Path);
        EXPECT_EQ(e.Name(), row.Name);
        EXPECT_EQ(e.Parent, row.Parent.empty() ? ContentsRoot : IndexOf(contents, row.Parent));
        EXPECT_EQ(e.Depth, row.Depth);
        // A leaf ends right after itself; "data/deep", at index 4 with 2 entries below, ends at 4
        // + 1 + 2 = 7, the index of "data/odd".
        EXPECT_EQ(e.End, i + 1 + row.Below);
        EXPECT_EQ(e.Kind, row.Kind);
        // Group and Kind are separate facts: "g/.." is a group whose kind is Skipped, while
        // "../up" is skipped and no group.
        EXPECT_EQ(e.Group, row.Kind == K::Group || row.Path == "g/..");
    }
    const auto top = contents.Children(ContentsRoot);
    std::vector<std::string> topPaths;
    for (const std::uint32_t i : top)
        topPaths.push_back(contents.Entry(i).Path);
    EXPECT_EQ(topPaths,
              (Lines{"readme.txt", "data", "Папка", "star", "../up", "g/..", "dir/inner.txt"}));
    ExpectLinked(contents);
}

// Sizes, addresses and offsets are the listing's, entry for entry.
TEST(Contents, EntriesHoldWhatTheListingGives) {
    TTempDir dir;
    TEntry far = Stored("far", "f");
    far.Offset = 0xFFFFFFFF;
    TEntry root = ContentsTree();
    // Put last at the top level so that it is the last entry read, which the check on Count() - 1
    // below relies on.
    root.Children.push_back(far);
    WriteFile(dir / "in.pkg", BuildArchive(root).Bytes);
    std::vector<TListedEntry> listed;
    TFakeOps ops;
    ListEntries(
        dir / "in.pkg", [&](const TListedEntry& e) { listed.push_back(e); }, ops);
    const TContents contents = TContents::Read(dir / "in.pkg");
    ASSERT_EQ(contents.Count(), listed.size());
    for (std::uint32_t i = 0; i < contents.Count(); ++i) {
        const TContentsEntry& e = contents.Entry(i);
        SCOPED_TRACE(e.Path);
        EXPECT_EQ(e.Path, listed[i].Path);
        EXPECT_EQ(e.Size, listed[i].Size);
        EXPECT_EQ(e.Address, listed[i].Address);
        EXPECT_EQ(e.Offset, listed[i].Offset);
        EXPECT_EQ(e.Kind, listed[i].Kind);
    }
    // Agreement would also hold if both sides were wrong alike, so two values are checked
    // outright. A compressed item's Size is its unpacked length, here that of TextData(3000).
    EXPECT_EQ(contents.Entry(contents.Count() - 1).Offset, 0xFFFFFFFFu);
    EXPECT_EQ(contents.Entry(IndexOf(contents, "data/b.bin")).Size, 3000u);
}

// A catalogue that cannot be read whole keeps what came before the error, and the error as the
// error box shows it, with the file it concerns.
TEST(Contents, KeepsWhatWasReadBeforeAnError) {
    // Builds a fresh archive at each call, so a case can damage its own bytes only. The walk order
    // is a, sub, sub/b, sub/deep, z.
    const auto sample = [] {
        return BuildArchive(
            Group("", {Stored("a", "alpha"), Group("sub", {Stored("b", "beta"), Group("deep", {})}),
                       Stored("z", "zz")}));
    };
    struct TCase {
        const char* Name;
        std::function<TBytes()> Make;
        std::string Error;
        Lines Paths; // the entries kept
    };
    const TCase cases[] = {
        {"whole", [&] { return sample().Bytes; }, "", {"a", "sub", "sub/b", "sub/deep", "z"}},
        {"cut inside a sub-group's header",
         [&] {
             auto a = sample();
             // The item total is the word at DataAt + 4, so this cut leaves one byte of it. "sub"
             // is kept because its record, in the root's list, was read before its own header.
             a.Bytes.resize(a.Places["sub"].DataAt + 5);
             return a.Bytes;
         },
         "Read beyond end of file.",
         {"a", "sub"}},
        {"a group address that overflows",
         [&] {
             auto a = sample();
             // Adding 4 or more to this offset passes 2^32. Unlike "sub" in the case above, the
             // group with the bad address is itself not kept.
             PutWord(a.Bytes, a.Places["sub/deep"].RecordAt + RecOffset, 0xFFFFFFFC);
             return a.Bytes;
         },
         "Integer overflow.",
         {"a", "sub", "sub/b"}},
        {"an item total of 2^31",
         [&] {
             auto a = sample();
             // 2^31 is one more than a signed 32-bit count can hold, so the total is refused
             // before an item of "sub" is kept.
             PutWord(a.Bytes, a.Places["sub"].DataAt + 4, 0x80000000);
             return a.Bytes;
         },
         "Range check error.",
         {"a", "sub"}},
        {"root word past the end",
         [&] {
             auto a = sample();
             // The word at byte 0 leads to the root group; 0x7000000 is about 117 million, far
             // beyond this small archive, so there is no entry to keep.
             PutWord(a.Bytes, 0, 0x7000000);
             return a.Bytes;
         },
         "Read beyond end of file.",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string archive = dir / "in.pkg";
        WriteFile(archive, c.Make());
        const TContents contents = TContents::Read(archive);
        EXPECT_EQ(contents.ErrorText(), c.Error);
        EXPECT_EQ(contents.ErrorFile(), c.Error.empty() ? "" : archive);
        Lines paths;
        for (const TContentsEntry& e : contents.All())
            paths.push_back(e.Path);
        // Reading stops at the first error: "z" comes after the damaged "sub" and is missing from
        // each damaged case.
        EXPECT_EQ(paths, c.Paths);
        // Groups still open when the error came must be linked like finished ones, with ends
        // within the entries kept.
        ExpectLinked(contents);
    }
}

TEST(Contents, AnArchiveThatCannotBeOpenedHoldsNothing) {
    TTempDir dir;
    const std::string missing = dir / "missing.pkg";
    const TContents contents = TContents::Read(missing);
    // Read reports the failure through the returned object, which can still be asked for its count
    // and children.
    EXPECT_EQ(contents.ErrorText(), "File not found.");
    EXPECT_EQ(contents.ErrorFile(), missing);
    EXPECT_EQ(contents.Count(), 0u);
    EXPECT_TRUE(contents.Children(ContentsRoot).empty());

    // An archive with no items has a count of 0 too, so the error fields, not the count, tell it
    // from an unreadable one.
    WriteFile(dir / "empty.pkg", BuildArchive(Group("", {})).Bytes);
    const TContents empty = TContents::Read(dir / "empty.pkg");
    EXPECT_EQ(empty.ErrorText(), "");
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_TRUE(empty.Children(ContentsRoot).empty());
}

// Groups named "": their items' paths still have a '/' for the group, and every name is the
// record's own, so that a name "" below a name "" is no crash.
TEST(Contents, GroupsNamedEmptyKeepTheirLevel) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Group("", {Stored("", "e"), Stored("k", "k"),
                                                                 Group("", {Stored("z", "z")})}),
                                                      Stored("k", "r")}))
                                  .Bytes);
    const TContents contents = TContents::Read(dir / "in.pkg");
    ASSERT_EQ(contents.ErrorText(), "");
    ExpectLinked(contents);
    // A '/' is added even after an empty path: the outer group is "", its item "" gives "/", its
    // inner group "/" again, and "z" in that one "//z". Two entries share "/", so a path need not
    // single out an entry.
    const Lines paths{"", "/", "/k", "/", "//z", "k"};
    const Lines names{"", "", "k", "", "z", "k"};
    Lines gotPaths, gotNames;
    for (const TContentsEntry& e : contents.All()) {
        gotPaths.push_back(e.Path);
        gotNames.emplace_back(e.Name());
    }
    EXPECT_EQ(gotPaths, paths);
    EXPECT_EQ(gotNames, names);
}

} // namespace
