// Archive runs limited to selected paths: only those written, with the groups on their way.
#include "platform/Paths.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// Two sibling groups share the name "data": the walk tells them apart by their place.
TEntry Tree() {
    return Group("",
                 {
                     Stored("a.txt", "alpha"),
                     Group("data", {Stored("b.txt", "beta"), Compressed("c.bin", TextData(3000)),
                                    Group("deep", {Stored("d.txt", "dd")}), Group("empty", {})}),
                     Group("docs", {Stored("x.md", "x"), Group("inner", {Stored("y.md", "y")})}),
                     Group("other", {Stored("z.txt", "z")}),
                     Stored("../up", "u"),
                     Group("data", {Stored("e.txt", "e")}),
                     // Small files, written ahead of their turn where the selection takes them.
                     Group("mixed", {Stored("m1.txt", "1"), Stored("m2.bin", "2"),
                                     Stored("m3.txt", "3"), Stored("m4.bin", "4")}),
                 });
}

// Everything below `folder`, sorted, folders with a trailing '/'.
Lines OnDisk(const std::string& folder) {
    Lines names;
    if (!IsDir(folder))
        return names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).generic_string() +
                        (entry.is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

// Only what a selected path names is written, with the groups on the way to it: no folder and
// no line for anything else. The count, the progress and the tally follow what is written.
TEST(Selection, WritesWhatIsSelectedAndTheGroupsOnTheWay) {
    struct TCase {
        std::vector<std::string> Paths;
        // The tag, then the path below the destination, "." for its own; a passed-over item's
        // name shows as stored, '/' and all.
        Lines Logged;
        Lines OnDisk;
        Lines Unmatched;
        std::uint32_t Files;   // selected file items: written or passed over
        std::uint64_t Bytes;   // and their sizes
        std::uint32_t Written; // files written
    };
    const TCase cases[] = {
        {{"a.txt"}, {"GRP .", "FILE a.txt"}, {"a.txt"}, {}, 1, 5, 1},
        {{"data/deep/"},
         {"GRP .", "GRP data", "GRP data/deep", "FILE data/deep/d.txt"},
         {"data/", "data/deep/", "data/deep/d.txt"},
         {},
         1,
         2,
         1},
        // A selected group, all below it; both groups of the name.
        {{"data"},
         {"GRP .", "GRP data", "FILE data/b.txt", "ZL02 data/c.bin", "GRP data/deep",
          "FILE data/deep/d.txt", "GRP data/empty", "GRP data", "FILE data/e.txt"},
         {"data/", "data/b.txt", "data/c.bin", "data/deep/", "data/deep/d.txt", "data/e.txt",
          "data/empty/"},
         {},
         4,
         3007,
         4},
        // Only the second group of the name holds what is selected.
        {{"data/e.txt"},
         {"GRP .", "GRP data", "FILE data/e.txt"},
         {"data/", "data/e.txt"},
         {},
         1,
         1,
         1},
        // Across siblings, never across a '/': docs/inner/y.md is one level too deep.
        {{"*/*.md"}, {"GRP .", "GRP docs", "FILE docs/x.md"}, {"docs/", "docs/x.md"}, {}, 1, 1, 1},
        {{"zz", "docs/inner/y.md", "nothing/here", "data/empty", "a.txt/under"},
         {"GRP .", "GRP data", "GRP data/empty", "GRP docs", "GRP docs/inner",
          "FILE docs/inner/y.md"},
         {"data/", "data/empty/", "docs/", "docs/inner/", "docs/inner/y.md"},
         {"zz", "nothing/here", "a.txt/under"},
         1,
         1,
         1},
        // Groups on the way, nested, holding nothing selected: no folder, no line.
        {{"docs/inner/none.md", "data/deep/none"},
         {"GRP ."},
         {},
         {"docs/inner/none.md", "data/deep/none"},
         0,
         0,
         0},
        // Groups on the way holding nothing, with more such below them, before the one that
        // holds the file.
        {{"*/*/y.md"},
         {"GRP .", "GRP docs", "GRP docs/inner", "FILE docs/inner/y.md"},
         {"docs/", "docs/inner/", "docs/inner/y.md"},
         {},
         1,
         1,
         1},
        // A file left out between selected ones is not written ahead either.
        {{"mixed/*.txt"},
         {"GRP .", "GRP mixed", "FILE mixed/m1.txt", "FILE mixed/m3.txt"},
         {"mixed/", "mixed/m1.txt", "mixed/m3.txt"},
         {},
         2,
         2,
         2},
        // A ".." item is passed over with its line only when selected.
        {{"../up", "a.txt"}, {"GRP .", "FILE a.txt", "SKIP ../up"}, {"a.txt"}, {}, 2, 6, 1},
        {{"[.][.]/*"}, {"GRP .", "SKIP ../up"}, {}, {}, 1, 1, 0},
        // "**" at any level: the groups on the way to what it selects, and no others.
        {{"**/*.txt"},
         {"GRP .", "FILE a.txt", "GRP data", "FILE data/b.txt", "GRP data/deep",
          "FILE data/deep/d.txt", "GRP other", "FILE other/z.txt", "GRP data", "FILE data/e.txt",
          "GRP mixed", "FILE mixed/m1.txt", "FILE mixed/m3.txt"},
         {"a.txt", "data/", "data/b.txt", "data/deep/", "data/deep/d.txt", "data/e.txt", "mixed/",
          "mixed/m1.txt", "mixed/m3.txt", "other/", "other/z.txt"},
         {},
         7,
         15,
         7},
        {{"data/**/d.txt", "**/nothing", "**/inner"},
         {"GRP .", "GRP data", "GRP data/deep", "FILE data/deep/d.txt", "GRP docs",
          "GRP docs/inner", "FILE docs/inner/y.md"},
         {"data/", "data/deep/", "data/deep/d.txt", "docs/", "docs/inner/", "docs/inner/y.md"},
         {"**/nothing"},
         2,
         3,
         2},
        {{"**"},
         {"GRP .",
          "FILE a.txt",
          "GRP data",
          "FILE data/b.txt",
          "ZL02 data/c.bin",
          "GRP data/deep",
          "FILE data/deep/d.txt",
          "GRP data/empty",
          "GRP docs",
          "FILE docs/x.md",
          "GRP docs/inner",
          "FILE docs/inner/y.md",
          "GRP other",
          "FILE other/z.txt",
          "SKIP ../up",
          "GRP data",
          "FILE data/e.txt",
          "GRP mixed",
          "FILE mixed/m1.txt",
          "FILE mixed/m2.bin",
          "FILE mixed/m3.txt",
          "FILE mixed/m4.bin"},
         {"a.txt", "data/", "data/b.txt", "data/c.bin", "data/deep/", "data/deep/d.txt",
          "data/e.txt", "data/empty/", "docs/", "docs/inner/", "docs/inner/y.md", "docs/x.md",
          "mixed/", "mixed/m1.txt", "mixed/m2.bin", "mixed/m3.txt", "mixed/m4.bin", "other/",
          "other/z.txt"},
         {},
         13,
         3020,
         12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Paths));
        TTempDir dir;
        TFakeOps ops;
        const std::string out = dir / "out";
        const auto run =
            RunArchive(dir, BuildArchive(Tree()).Bytes, ops, out, RealFileSystem(), {c.Paths});
        EXPECT_EQ(run.Error, std::nullopt);
        Lines expected;
        for (const std::string& line : c.Logged) {
            const std::string path = line.substr(line.find_first_not_of(' ', 4));
            expected.push_back(line.substr(0, 4) + ": " +
                               (path == "."                ? out
                                : line.starts_with("SKIP") ? JoinPath(out, path)
                                                           : out + NativePath("/" + path)));
        }
        EXPECT_EQ(run.Lines, expected);
        EXPECT_EQ(OnDisk(out), c.OnDisk);
        EXPECT_EQ(run.Unmatched, c.Unmatched);

        ASSERT_EQ(ops.RunReports.size(), c.Files + 1u);
        const TRunProgress& first = ops.RunReports.front().Progress;
        const TRunProgress& last = ops.RunReports.back().Progress;
        EXPECT_TRUE(first.Counted);
        EXPECT_EQ(first.FilesTotal, c.Files);
        EXPECT_EQ(first.BytesTotal, c.Bytes);
        EXPECT_EQ(last.FilesDone, c.Files);
        EXPECT_EQ(last.BytesDone, c.Bytes);
        EXPECT_EQ(run.Tally.Files, c.Written);
        EXPECT_EQ(run.Tally.Folders, static_cast<std::uint32_t>(c.Logged.size()) - 1 - c.Written -
                                         (c.Files - c.Written));
    }
}

// The count did not read a group on the way to its end: the walk enters it and meets what
// stopped the count, after the same lines as a run without a selection.
TEST(Selection, ADamagedCatalogueBelowAGroupOnTheWayStillEndsTheRun) {
    struct TCase {
        const char* Name;
        std::function<void(TArchive&)> Damage;
        const char* Error;
    };
    const TCase cases[] = {
        {"an item total of 2^31",
         [](TArchive& a) { PutWord(a.Bytes, a.Places["data/deep"].DataAt + 4, 0x80000000); },
         "Range check error"},
        {"cut inside its header",
         [](TArchive& a) { a.Bytes.resize(a.Places["data/deep"].DataAt + 5); },
         "Read beyond end of file"},
        {"a group address that overflows",
         [](TArchive& a) {
             PutWord(a.Bytes, a.Places["data/deep"].RecordAt + RecOffset, 0xFFFFFFFC);
         },
         "Integer overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        TArchive archive = BuildArchive(Tree());
        c.Damage(archive);
        const std::string out = dir / "out";
        const auto run = RunArchive(dir, archive.Bytes, ops, out, RealFileSystem(), {{"*/*/y.md"}});
        EXPECT_EQ(run.Error, c.Error);
        Lines expected = {"GRP : " + out, "GRP : " + out + NativePath("/data")};
        if (std::string(c.Error) != "Integer overflow")
            expected.push_back("GRP : " + out + NativePath("/data/deep"));
        EXPECT_EQ(run.Lines, expected);
        EXPECT_FALSE(ops.RunReports.front().Progress.Counted);
        EXPECT_TRUE(run.Unmatched.empty());
    }
}

// Groups on the way that hold nothing are read by the count but never by the walk: they take
// none of the walk's table, so the count meets the table's limit only where the walk would, and
// only the groups that lead to the file are made.
TEST(Selection, GroupsOnTheWayThatHoldNothingTakeNoSlotOfTheTable) {
    struct TCase {
        std::uint32_t Idle;   // groups of "a", holding nothing
        std::uint32_t Before; // groups of "b" before "t", which holds the file
        bool Holding;         // those groups hold a file too: the walk reads each of them
    };
    // With "b" holding 998 groups, "t" is the 1001st group the walk reads.
    const TCase cases[] = {{600, 500, false}, {600, 997, false}, {600, 998, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Idle << " idle, " << c.Before << " before");
        std::vector<TEntry> idle(c.Idle, Group("s", {}));
        std::vector<TEntry> b(c.Before, Group("s", {}));
        if (c.Holding)
            b.assign(c.Before, Group("s", {Stored("y.md", "s")}));
        b.push_back(Group("t", {Stored("y.md", "y")}));
        const TEntry tree = Group("", {Group("a", idle), Group("b", b)});
        TTempDir dir;
        TFakeOps ops;
        const std::string out = dir / "out";
        const auto run =
            RunArchive(dir, BuildArchive(tree).Bytes, ops, out, RealFileSystem(), {{"*/*/y.md"}});
        if (!c.Holding) {
            EXPECT_EQ(run.Error, std::nullopt);
            EXPECT_EQ(run.Lines, (Lines{"GRP : " + out, "GRP : " + out + NativePath("/b"),
                                        "GRP : " + out + NativePath("/b/t"),
                                        "FILE: " + out + NativePath("/b/t/y.md")}));
            EXPECT_EQ(OnDisk(out), (Lines{"b/", "b/t/", "b/t/y.md"}));
            EXPECT_TRUE(ops.RunReports.front().Progress.Counted);
            EXPECT_EQ(ops.RunReports.front().Progress.FilesTotal, 1u);
        } else {
            // The walk's own limit: the count meets it too, and does not count.
            EXPECT_EQ(run.Error, "Range check error");
            // Its line comes before it is read.
            ASSERT_EQ(run.Lines.size(), 3 + 2 * c.Before);
            EXPECT_EQ(run.Lines.back(), "GRP : " + out + NativePath("/b/t"));
            EXPECT_EQ(run.Tally.Files, c.Before);
            EXPECT_FALSE(ops.RunReports.front().Progress.Counted);
        }
    }
}

} // namespace

namespace {

// One record of a catalogue laid out by hand: a group record points at another group by its
// index, a file record at no data (an empty stored file).
struct TRawRecord {
    std::string Name;
    std::uint32_t Kind = GroupKind;
    std::size_t Target = 0;
};

// A catalogue whose groups may be reached from many records, itself included: group 0 is the
// root, and the groups lie one after another.
TBytes RawCatalogue(const std::vector<std::vector<TRawRecord>>& groups) {
    std::vector<std::uint32_t> at;
    std::uint32_t next = 4;
    for (const auto& records : groups) {
        at.push_back(next);
        next += static_cast<std::uint32_t>(12 + records.size() * 158);
    }
    TBytes bytes(next, 0);
    const auto word = [&](std::size_t pos, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[pos + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    word(0, at[0]);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        word(at[g] + 4, static_cast<std::uint32_t>(groups[g].size()));
        for (std::size_t r = 0; r < groups[g].size(); ++r) {
            const std::size_t record = at[g] + 12 + r * 158;
            const TRawRecord& rec = groups[g][r];
            std::copy(rec.Name.begin(), rec.Name.end(), bytes.begin() + record + 8);
            word(record + RecKind, rec.Kind);
            if (rec.Kind == GroupKind)
                word(record + RecOffset, at[rec.Target]);
        }
    }
    return bytes;
}

// Each level reaches the next from a hundred records.
TBytes SharedLevels() {
    std::vector<std::vector<TRawRecord>> groups{{{"g0", GroupKind, 1}}};
    for (std::size_t level = 1; level <= 3; ++level)
        groups.emplace_back(100, TRawRecord{"g" + std::to_string(level), GroupKind, level + 1});
    groups.push_back({{"x", StoredKind}});
    return RawCatalogue(groups);
}

} // namespace

// However often a catalogue reaches its groups, a selection's passes over it end, and soon: the
// count reads a group that held nothing once from each place, and gives up past its bounds; the
// walk then finds out within its table.
TEST(Selection, GroupsReachedAgainAndAgainDoNotMultiplyTheWork) {
    // A group reached from itself by twenty names, each selected path seeing another set of
    // them: the places it stands in grow without end, which only the count's bounds stop.
    std::vector<TRawRecord> self;
    std::vector<std::string> paths, levelPaths;
    const std::string letters = "abcdefghijklmnopqrst";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        std::string name = letters;
        name.erase(i, 1);
        self.push_back({name, GroupKind, 0});
        std::string path;
        for (int level = 0; level < 22; ++level)
            path += "*" + letters.substr(i, 1) + "*/";
        paths.push_back(path + "nomatch");
        levelPaths.push_back("**/*" + letters.substr(i, 1) + "*/**/nomatch");
    }
    struct TCase {
        const char* Name;
        TBytes Archive;
        std::vector<std::string> Paths;
        std::optional<std::string> Error;
        bool Counted;
    };
    const TCase cases[] = {
        {"a path through shared groups that ends nowhere",
         SharedLevels(),
         {"g0/g1/g2/g3/nomatch"},
         std::nullopt,
         true},
        {"a file selected through every way: the walk's table ends it",
         SharedLevels(),
         {"*/*/*/*/x"},
         "Range check error",
         false},
        {"a group reached from itself in ever new places", RawCatalogue({self}), paths,
         "Range check error", false},
        // Paths across levels stand below a group by their states alone: the same wherever the
        // group is reached from at one depth.
        {"paths across levels through shared groups that end nowhere",
         SharedLevels(),
         {"**/nomatch", "g0/**/g3/nomatch", "**/g1/**/g2/nomatch", "**/g2/**/y"},
         std::nullopt,
         true},
        {"a file selected across levels through every way",
         SharedLevels(),
         {"**/x"},
         "Range check error",
         false},
        {"a group reached from itself, with paths across levels", RawCatalogue({self}), levelPaths,
         "Range check error", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        const std::string out = dir / "out";
        const auto run = RunArchive(dir, c.Archive, ops, out, RealFileSystem(), {c.Paths});
        EXPECT_EQ(run.Error, c.Error);
        ASSERT_FALSE(ops.RunReports.empty());
        EXPECT_EQ(ops.RunReports.front().Progress.Counted, c.Counted);
        if (!c.Error) {
            EXPECT_EQ(run.Lines, Lines{"GRP : " + out});
            EXPECT_EQ(run.Unmatched, c.Paths);
            EXPECT_EQ(OnDisk(out), Lines{});
        }
    }
}
