// The archive walk: the tree recreated depth first, its log, damage, limits, stops, writes ahead.
#include "archive/FileCount.h"
#include "archive/PkgUnpacker.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "tests/archive/SystemCases.h"
#include "tests/archive/WalkTrees.h"
#include "tests/support/FaultyFileSystem.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

std::uint32_t At(const TArchive& a, const std::string& path) {
    return static_cast<std::uint32_t>(a.Places.at(path).DataAt);
}

// Runs with the addresses hidden and shown: each line must carry its own group's or item's
// address, the position of its data plus four.
class ArchiveWalkLog : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { Ops.Addr = GetParam(); }

    // The line `tag` logs for the entry at `place` in `archive`, shown as `path`.
    std::string Line(const std::string& tag, const TArchive& archive, const std::string& place,
                     const std::string& path) const {
        return ExpectedLine(tag, GetParam(), At(archive, place) + 4, path);
    }

    TTempDir Dir;
    TFakeOps Ops;
};

INSTANTIATE_TEST_SUITE_P(Addresses, ArchiveWalkLog, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Shown" : "Hidden";
                         });

TEST_P(ArchiveWalkLog, RecreatesTheTreeAndLogsDepthFirst) {
    const auto archive = BuildArchive(SampleTree());
    const auto run = RunArchive(Dir, archive.Bytes, Ops);
    ASSERT_EQ(run.Error, std::nullopt);
    const std::string out = Dir / "out";
    EXPECT_EQ(
        run.Lines,
        (Lines{Line("GRP ", archive, "", out),
               Line("FILE", archive, "a.txt", out + NativePath("/a.txt")),
               Line("GRP ", archive, "sub", out + NativePath("/sub")),
               Line("FILE", archive, "sub/b.txt", out + NativePath("/sub/b.txt")),
               Line("GRP ", archive, "sub/deeper", out + NativePath("/sub/deeper")),
               Line("FILE", archive, "sub/deeper/c.txt", out + NativePath("/sub/deeper/c.txt")),
               Line("FILE", archive, "z.txt", out + NativePath("/z.txt"))}));
    // The root's header follows the archive's first word.
    EXPECT_EQ(run.Lines.at(0), (GetParam() ? "GRP  [00000008]: " : "GRP : ") + out);
    EXPECT_EQ(Slurp(out + NativePath("/a.txt")), "alpha");
    EXPECT_EQ(Slurp(out + NativePath("/sub/b.txt")), "beta");
    EXPECT_EQ(Slurp(out + NativePath("/sub/deeper/c.txt")), "gamma");
    EXPECT_EQ(Slurp(out + NativePath("/z.txt")), "zulu");
    // One status per item, each level clearing it as it returns; one pump per item.
    EXPECT_EQ(Ops.Statuses, (Lines{out + NativePath("/a.txt"), out + NativePath("/sub"),
                                   out + NativePath("/sub/b.txt"), out + NativePath("/sub/deeper"),
                                   out + NativePath("/sub/deeper/c.txt"), "", "",
                                   out + NativePath("/z.txt"), ""}));
    EXPECT_EQ(Ops.Pumps, 6);
}

// Items whose data lies all over the archive, as an archive built in another order than it is
// walked has them, unpack as the same items laid out in walk order do, and neither layout reads
// the archive over and over: a jump fetches what the item needs, not a whole buffer.
TEST(ArchiveWalk, DataInAnyOrderUnpacksTheSameAndIsReadAboutOnce) {
    std::map<std::string, TBytes> files;
    TEntry root = Group("", {});
    std::uint32_t seed = 1;
    auto add = [&](TEntry& group, const std::string& folder, const std::string& name,
                   std::size_t size, bool compress) {
        TBytes data = TextData(size, seed++);
        files[folder + name] = data;
        group.Children.push_back(compress ? Compressed(name, data) : Stored(name, data));
    };
    for (int g = 0; g < 3; ++g) {
        TEntry group = Group("g" + std::to_string(g), {});
        for (int f = 0; f < 60; ++f)
            add(group, group.Name + NativePath("/"), "f" + std::to_string(f),
                100 + (f * 977) % 3000, false);
        root.Children.push_back(std::move(group));
    }
    const std::size_t page = TInputFile::PageSize, buffer = TInputFile::BufferSize;
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, page - 1, page, page + 1, buffer - 1, buffer, buffer + 1})
        add(root, "", "s" + std::to_string(size), size, false);
    add(root, "", "c3", 3 * ChunkBytes, true);
    add(root, "", "c1", 1000, true);
    const std::size_t entries = files.size() + 4; // and the root and its three groups

    // Where the system copies from file to file the data passes through the buffer less;
    // where it declines (as on Windows) everything does.
    for (const TDataOrder order : {TDataOrder::Walk, TDataOrder::Scattered})
        for (const bool copies : {true, false}) {
            SCOPED_TRACE(std::string(order == TDataOrder::Walk ? "walk order" : "scattered") +
                         (copies ? "" : ", no system copies"));
            TTempDir dir;
            TFakeOps ops;
            test::TFaultyFileSystem fs;
            if (!copies)
                fs.Fail(test::TFaultyFileSystem::TCall::CopyRange, EOPNOTSUPP);
            const TBytes archive = BuildArchive(root, order).Bytes;
            const auto run = RunArchive(dir, archive, ops, "", fs);
            ASSERT_EQ(run.Error, std::nullopt);
            for (const auto& [path, data] : files)
                EXPECT_EQ(Slurp(dir / ("out/" + path)), std::string(data.begin(), data.end()))
                    << path;
            EXPECT_LE(fs.BytesRead(), 2 * archive.size() + entries * page);
        }
}

TEST(ArchiveWalk, AddressSuffixFollowsTheBoxDuringARun) {
    TTempDir dir;
    TFakeOps ops;
    ops.OnPump = [](TFakeOps& o) { o.Addr = true; }; // ticked after the first item
    const auto archive = BuildArchive(Group("", {Stored("1", "x"), Stored("2", "y")}));
    const auto run = RunArchive(dir, archive.Bytes, ops);
    ASSERT_EQ(run.Error, std::nullopt);
    ASSERT_EQ(run.Lines.size(), 3u);
    EXPECT_EQ(run.Lines[1], "FILE: " + (dir / "out/1"));
    EXPECT_EQ(run.Lines[2], ExpectedLine("FILE", true, At(archive, "2") + 4, dir / "out/2"));
}

TEST(ArchiveWalk, EmptyRootMakesTheFolderAndOneLine) {
    TTempDir dir;
    const std::string dest = dir / "new/deep/dest";
    const auto run = RunArchive(dir, BuildArchive(Group("", {})).Bytes, dest);
    ASSERT_EQ(run.Error, std::nullopt);
    EXPECT_EQ(run.Lines, Lines{"GRP : " + dest});
    EXPECT_TRUE(IsDir(dest));
    EXPECT_TRUE(ListDir(dest).empty());
}

TEST(ArchiveWalk, OtherKindsArePassedOverWithTheirStatusShown) {
    TTempDir dir;
    TFakeOps ops;
    // The kinds just below and just above the known ones, and the largest.
    auto archive =
        BuildArchive(Group("", {OtherKind("k0", StoredKind - 1), OtherKind("k4", GroupKind + 1),
                                OtherKind("big", 0xFFFFFFFF), Stored("e", "")}));
    const auto run = RunArchive(dir, archive.Bytes, ops);
    ASSERT_EQ(run.Error, std::nullopt);
    const std::string out = dir / "out";
    EXPECT_EQ(run.Lines, (Lines{"GRP : " + out, "FILE: " + out + NativePath("/e")}));
    EXPECT_EQ(ListDir(out), Lines{"e"}); // a size 0 item gives an empty file
    EXPECT_EQ(Slurp(out + NativePath("/e")), "");
    EXPECT_EQ(ops.Statuses[0], out + NativePath("/k0"));
    EXPECT_EQ(ops.Statuses[1], out + NativePath("/k4"));
}

TEST_P(ArchiveWalkLog, StoredItemCutByTheArchiveEndIsPaddedAndReported) {
    auto archive = BuildArchive(Group("", {Stored("ok", "fine"), Stored("cut", "0123456789")}));
    archive.Bytes.resize(archive.Bytes.size() - 4); // the last item loses "6789"
    const auto run = RunArchive(Dir, archive.Bytes, Ops);
    EXPECT_EQ(run.Error, "Incomplete files: 1");
    const std::string out = Dir / "out";
    EXPECT_EQ(Slurp(out + NativePath("/cut")), std::string("012345") + std::string(4, '\0'));
    EXPECT_EQ(Slurp(out + NativePath("/ok")), "fine");
    EXPECT_EQ(run.Lines, (Lines{Line("GRP ", archive, "", out),
                                Line("FILE", archive, "ok", out + NativePath("/ok")),
                                Line("FILE", archive, "cut", out + NativePath("/cut")),
                                Line("BAD ", archive, "cut", out + NativePath("/cut"))}));
}

TEST(ArchiveWalk, IncompleteItemsDoNotStopTheWalk) {
    TTempDir dir;
    TEntry far = Stored("far", "abc");
    far.Offset = 0x10000; // past the archive's end: nothing can be read
    auto archive = BuildArchive(Group("", {far, Stored("next", "n"), far}));
    EXPECT_EQ(RunArchive(dir, archive.Bytes).Error, "Incomplete files: 2");
    EXPECT_EQ(Slurp(dir / "out/far"), std::string(3, '\0'));
    EXPECT_EQ(Slurp(dir / "out/next"), "n");
}

struct TFailureCase {
    const char* Name;
    std::function<void(TArchive&)> Damage;
    const char* Error;
};

TEST(ArchiveWalk, DamagedArchivesEndWithTheirErrors) {
    const std::vector<TFailureCase> cases = {
        {"shorter than the root word", [](TArchive& a) { a.Bytes.resize(3); },
         "Read beyond end of file"},
        {"empty file", [](TArchive& a) { a.Bytes.clear(); }, "Read beyond end of file"},
        {"cut inside the root header", [](TArchive& a) { a.Bytes.resize(4 + 11); },
         "Read beyond end of file"},
        {"cut inside an item record", [](TArchive& a) { a.Bytes.resize(4 + 12 + 157); },
         "Read beyond end of file"},
        {"root position past the end", [](TArchive& a) { PutWord(a.Bytes, 0, 0x7000000); },
         "Read beyond end of file"},
        {"root position plus 4 overflows", [](TArchive& a) { PutWord(a.Bytes, 0, 0xFFFFFFFC); },
         "Integer overflow"},
        {"root position of 2^31", [](TArchive& a) { PutWord(a.Bytes, 0, 0x80000000); },
         "I/O error 22"},
        {"item total of 2^31", [](TArchive& a) { PutWord(a.Bytes, 4 + 4, 0x80000000); },
         "Range check error"},
        {"item total past the records", [](TArchive& a) { PutWord(a.Bytes, 4 + 4, 100); },
         "Read beyond end of file"},
        {"stored offset plus 4 overflows",
         [](TArchive& a) { PutWord(a.Bytes, a.Places["a.txt"].RecordAt + RecOffset, 0xFFFFFFFE); },
         "Integer overflow"},
        {"stored offset of 2^31",
         [](TArchive& a) { PutWord(a.Bytes, a.Places["a.txt"].RecordAt + RecOffset, 0x7FFFFFFC); },
         "I/O error 22"},
        {"stored size of 2^31",
         [](TArchive& a) { PutWord(a.Bytes, a.Places["a.txt"].RecordAt + RecSize, 0x80000000); },
         "I/O error 22"},
        {"group offset plus 4 overflows",
         [](TArchive& a) { PutWord(a.Bytes, a.Places["sub"].RecordAt + RecOffset, 0xFFFFFFFF); },
         "Integer overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        auto archive = BuildArchive(SampleTree());
        c.Damage(archive);
        EXPECT_EQ(RunArchive(dir, archive.Bytes).Error, c.Error);
    }
}

TEST(ArchiveWalk, CyclicGroupsEndWhenATableIsFull) {
    // A sub-group pointing back at its parent: only the catalogue's capacity stops the walk.
    for (bool withFiles : {false, true}) {
        SCOPED_TRACE(withFiles ? "with an item passed over" : "groups alone");
        TTempDir dir;
        std::vector<TEntry> items = {Group("s", {})};
        if (withFiles)
            items.push_back(OtherKind("passed-over", 7));
        auto archive = BuildArchive(Group("", items));
        PutWord(archive.Bytes, archive.Places["s"].RecordAt + RecOffset,
                static_cast<std::uint32_t>(archive.Places[""].DataAt));
        const auto run = RunArchive(dir, archive.Bytes);
        EXPECT_EQ(run.Error, "Range check error");
        // Each group logs its line before its header is read: the 1001st one too.
        EXPECT_EQ(run.Lines.size(), 1001u);
        EXPECT_EQ(run.Groups.size(), 1000u);
    }
}

// A tree with exactly `groups` groups (root included) and `items` item records.
TEntry CapacityTree(std::uint32_t groups, std::uint32_t items) {
    std::vector<TEntry> rootItems;
    std::uint32_t used = groups - 1;
    for (std::uint32_t g = 1; g < groups; ++g) {
        std::vector<TEntry> inner;
        for (std::uint32_t i = 0; i < 90 && used < items; ++i, ++used)
            inner.push_back(OtherKind("i", 0));
        rootItems.push_back(Group("g" + std::to_string(g), std::move(inner)));
    }
    for (; used < items; ++used)
        rootItems.push_back(OtherKind("r", 0));
    return Group("", std::move(rootItems));
}

TEST(ArchiveWalk, CatalogueHoldsExactly1000GroupsAnd100000Items) {
    struct TCase {
        const char* Name;
        std::function<TEntry()> Make;
        std::optional<std::string> Error;
        // The catalogue's counts as the run ends, where the case fixes them.
        std::optional<std::size_t> Groups, Items;
    };
    const TCase cases[] = {
        {"1000 groups and 100000 items", [] { return CapacityTree(1000, 100000); }, std::nullopt,
         1000, 100000},
        // The 1001st header takes no slot.
        {"1001 groups", [] { return CapacityTree(1001, 100000); }, "Range check error", 1000,
         std::nullopt},
        {"100001 items", [] { return CapacityTree(1000, 100001); }, "Range check error",
         std::nullopt, 100000},
        // An item total past the table reads none of the group's records.
        {"item total of 2^31 in a sub-group",
         [] {
             TEntry sub = Group("sub", {Stored("x", "1")});
             sub.ItemTotal = 0x80000000;
             return Group("", {Stored("a", "1"), sub});
         },
         "Range check error", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const auto run = RunArchive(dir, BuildArchive(c.Make()).Bytes);
        EXPECT_EQ(run.Error, c.Error);
        if (c.Groups) {
            EXPECT_EQ(run.Groups.size(), *c.Groups);
        }
        if (c.Items) {
            EXPECT_EQ(run.Items.size(), *c.Items);
        }
    }
}

TEST(ArchiveWalk, SecondRunStartsFromAnEmptyCatalogue) {
    TTempDir dir;
    TFakeOps ops;
    // One unpacker for both runs, not the run helper: what it keeps between runs is the point.
    TPkgUnpacker unpacker(ops);
    WriteFile(dir / "one.pkg", BuildArchive(SampleTree()).Bytes);
    WriteFile(dir / "two.pkg", BuildArchive(Group("", {Stored("only", "1")})).Bytes);
    {
        const THangGuard guard("the first run");
        unpacker.UnpackPkg(dir / "one.pkg", dir / "out1");
    }
    EXPECT_EQ(unpacker.Catalogue().ItemCount(), 6u);
    {
        const THangGuard guard("the second run");
        unpacker.UnpackPkg(dir / "two.pkg", dir / "out2");
    }
    EXPECT_EQ(unpacker.Catalogue().GroupCount(), 1u);
    EXPECT_EQ(unpacker.Catalogue().ItemCount(), 1u);
    EXPECT_EQ(unpacker.Catalogue().Item(1).Name, "only");
    EXPECT_EQ(ListDir(dir / "out2"), Lines{"only"});
}

TEST(ArchiveWalk, NameFieldsAreCutAtTheFirstNulAndDecoded) {
    TTempDir dir;
    TFakeOps ops;
    TEntry full = Stored("", "63");
    full.NameField = TBytes(63, 'n');
    TEntry inner = Stored("", "nul");
    inner.NameField = ToBytes(std::string("ab\0cd", 5));
    TEntry empty = Stored("", "");
    empty.NameField = TBytes(63, 0);
    TEntry cyr = Stored("\xCA\xEE\xF0\xE4\xE0\xEB\xE8\xFF.txt", "ru");
    const auto run = RunArchive(dir, BuildArchive(Group("", {full, inner, cyr, empty})).Bytes, ops);
    // The empty name makes the folder itself the target, which cannot be written.
    EXPECT_EQ(run.Error, "File access denied");
    ASSERT_EQ(run.Items.size(), 4u);
    EXPECT_EQ(run.Items[0].Name, std::string(63, 'n'));
    EXPECT_EQ(run.Items[1].Name, "ab");
    EXPECT_EQ(run.Items[2].Name, "Кордалия.txt");
    EXPECT_EQ(run.Items[3].Name, "");
    EXPECT_EQ(Slurp(dir / "out" + NativePath("/") + std::string(63, 'n')), "63");
    EXPECT_EQ(Slurp(dir / "out/ab"), "nul");
    EXPECT_EQ(Slurp(dir / "out/Кордалия.txt"), "ru");
}

TEST_P(ArchiveWalkLog, DotDotNamesAreSkippedAndNothingLeavesTheDestination) {
    const auto archive = BuildArchive(Group("", {
                                                    Stored("..", "x"),
                                                    Stored("../escape.txt", "x"),
                                                    Stored("..\\escape2.txt", "x"),
                                                    Group("a/../..", {Stored("deep.txt", "x")}),
                                                    Stored("ok/../../../etc", "x"),
                                                    Stored("fine.txt", "kept"),
                                                }));
    const std::string dest = Dir / "d1/out";
    const auto run = RunArchive(Dir, archive.Bytes, Ops, dest);
    ASSERT_EQ(run.Error, std::nullopt);
    EXPECT_EQ(ListDir(dest), Lines{"fine.txt"});
    EXPECT_EQ(ListDir(Dir / "d1"), Lines{"out"});
    EXPECT_EQ(ListDir(Dir.Path()), (Lines{"d1", "in.pkg"}));
    EXPECT_EQ(
        run.Lines,
        (Lines{Line("GRP ", archive, "", dest), Line("SKIP", archive, "..", JoinPath(dest, "..")),
               Line("SKIP", archive, "../escape.txt", JoinPath(dest, "../escape.txt")),
               Line("SKIP", archive, "..\\escape2.txt", JoinPath(dest, "..\\escape2.txt")),
               Line("SKIP", archive, "a/../..", JoinPath(dest, "a/../..")),
               Line("SKIP", archive, "ok/../../../etc", JoinPath(dest, "ok/../../../etc")),
               Line("FILE", archive, "fine.txt", JoinPath(dest, "fine.txt"))}));
}

TEST(ArchiveWalk, FolderThatCannotBeMadeFailsAtItsFirstFile) {
    TTempDir dir;
    WriteFile(dir / "blocker", ToBytes("file"));
    auto archive = BuildArchive(Group("", {Group("blocker", {Stored("x", "1")})}));
    const auto run = RunArchive(dir, archive.Bytes, dir.Path());
    EXPECT_EQ(run.Error, "Invalid filename");
    ASSERT_FALSE(run.Lines.empty());
    EXPECT_EQ(run.Lines.back(), "GRP : " + dir.Path() + NativePath("/blocker"));
}

TEST(ArchiveWalk, ExistingFilesAreReplacedReadOnlyOnesAreNot) {
    TTempDir dir;
    auto archive = BuildArchive(Group("", {Stored("a", "new a"), Stored("ro", "new ro")}));
    std::filesystem::create_directory(PathOf(dir / "out"));
    WriteFile(dir / "out/a", ToBytes("old a, longer than the new content"));
    WriteFile(dir / "out/ro", ToBytes("old ro"));
    MakeReadOnly(dir / "out/ro");
    EXPECT_EQ(RunArchive(dir, archive.Bytes).Error, "File access denied");
    EXPECT_EQ(Slurp(dir / "out/a"), "new a");
    EXPECT_EQ(Slurp(dir / "out/ro"), "old ro");
    EXPECT_EQ(ListDir(dir / "out"), (Lines{"a", "ro"})); // no temporary file left
}

TEST(ArchiveWalk, StartErrors) {
    TTempDir dir;
    TFakeOps ops;
    WriteFile(dir / "in.pkg", BuildArchive(SampleTree()).Bytes);
    EXPECT_EQ(RunArchiveFile(ops, dir / "missing.pkg", dir / "out").Error, "File not found");
    EXPECT_EQ(RunArchiveFile(ops, "", dir / "out").Error, "Invalid filename");
    EXPECT_TRUE(ops.Lines.empty());
    EXPECT_FALSE(Exists(dir / "out"));
    EXPECT_EQ(RunArchiveFile(ops, dir / "in.pkg", "").Error, "Unable to create directory");
    EXPECT_EQ(ops.Lines, Lines{"GRP : "});
}

TEST(ArchiveWalk, StopBetweenItemsEndsEveryLevel) {
    TTempDir dir;
    TFakeOps ops;
    const std::string out = dir / "out";
    ops.OnPump = [&](TFakeOps& o) {
        if (o.Lines.back() == "FILE: " + out + NativePath("/sub/b.txt"))
            o.StopFlag = true;
    };
    const auto run = RunArchive(dir, BuildArchive(SampleTree()).Bytes, ops);
    ASSERT_EQ(run.Error, std::nullopt);
    EXPECT_EQ(run.Lines.back(), "FILE: " + out + NativePath("/sub/b.txt"));
    EXPECT_FALSE(Exists(out + NativePath("/sub/deeper")));
    EXPECT_FALSE(Exists(out + NativePath("/z.txt")));
    // After the stop each level clears the status once as it returns.
    EXPECT_EQ(ops.Statuses, (Lines{out + NativePath("/a.txt"), out + NativePath("/sub"),
                                   out + NativePath("/sub/b.txt"), "", ""}));
}

// Small files are created and written ahead of their naming: whatever ends the walk, the files
// before that point are named, in order, and those after it leave nothing, not even a hidden
// temporary name, and no error of theirs is reported.
TEST(ArchiveWalk, FilesWrittenAheadAreNamedInOrderOrNotAtAll) {
    struct TCase {
        const char* Name;
        int StopAfter;   // the file after whose line the walk is stopped, or -1
        int ReadOnlyAt;  // the file whose name holds a read-only file before the run, or -1
        int BadOffsetAt; // the file whose data lies where no archive reaches, or -1
        std::optional<std::string> Error;
        int Named; // how many files are written
    };
    const TCase cases[] = {
        {"all of them", -1, -1, -1, std::nullopt, 10},
        {"a stop", 2, -1, -1, std::nullopt, 3},
        {"a stop before a file that could not be read", 2, -1, 3, std::nullopt, 3},
        {"a file that cannot be read", -1, -1, 3, "I/O error 22", 3},
        {"a read-only file at a name", -1, 4, -1, "File access denied", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out";
        TEntry group = Group("g", {});
        for (int f = 0; f < 10; ++f) {
            group.Children.push_back(Stored("f" + std::to_string(f), "data " + std::to_string(f)));
            if (f == c.BadOffsetAt)
                group.Children.back().Offset = 0x80000000u;
        }
        Lines expected = {"GRP : " + out, "GRP : " + out + NativePath("/g")}, names;
        for (int f = 0; f < c.Named; ++f) {
            expected.push_back("FILE: " + out + NativePath("/g/f") + std::to_string(f));
            names.push_back("f" + std::to_string(f));
        }
        if (c.ReadOnlyAt >= 0) {
            const std::string at = out + NativePath("/g/f") + std::to_string(c.ReadOnlyAt);
            std::filesystem::create_directories(out + NativePath("/g"));
            WriteFile(at, ToBytes("old"));
            MakeReadOnly(at);
            names.push_back("f" + std::to_string(c.ReadOnlyAt));
        }
        TFakeOps ops;
        ops.OnPump = [&](TFakeOps& o) {
            if (c.StopAfter >= 0 &&
                o.Lines.back() == "FILE: " + out + NativePath("/g/f") + std::to_string(c.StopAfter))
                o.StopFlag = true;
        };
        const auto run = RunArchive(dir, BuildArchive(Group("", {group})).Bytes, ops, out);
        EXPECT_EQ(run.Error, c.Error);
        EXPECT_EQ(run.Lines, expected);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(ListDir(out + NativePath("/g")), names);
        for (int f = 0; f < c.Named; ++f)
            EXPECT_EQ(Slurp(out + NativePath("/g/f") + std::to_string(f)),
                      "data " + std::to_string(f));
    }
}

// A folder that takes no new file has its files rewritten in place, which changes them at once:
// that is done only when the walk reaches the file, never ahead of it, so that a stop or a
// failure before a file leaves it as it was. The writer is given time to get to every file.
TEST(ArchiveWalk, FilesRewrittenInPlaceAreNotTouchedAheadOfTheirTurn) {
    using TCall = TFaultyFileSystem::TCall;
    constexpr int Files = 40;
    struct TCase {
        const char* Name;
        int StopAfter;   // the file after whose line the walk is stopped, or -1
        int BadOffsetAt; // the file whose data lies where no archive reaches, or -1
        std::optional<std::string> Error;
        int Named; // how many files are rewritten
    };
    const TCase cases[] = {
        {"a stop after the first file", 0, -1, std::nullopt, 1},
        {"a file that cannot be read", -1, 1, "I/O error 22", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out";
        std::filesystem::create_directories(out + NativePath("/g"));
        TEntry group = Group("g", {});
        for (int f = 0; f < Files; ++f) {
            const std::string name = "f" + std::to_string(f);
            WriteFile(out + NativePath("/g/") + name, ToBytes("old " + std::to_string(f)));
            group.Children.push_back(Stored(name, "data " + std::to_string(f)));
            if (f == c.BadOffsetAt)
                group.Children.back().Offset = 0x80000000u;
        }
        TFaultyFileSystem fs;
        fs.Fail(TCall::CreateUnnamed, EACCES); // the folder takes no new file
        TFakeOps ops;
        ops.OnPump = [&](TFakeOps& o) {
            // Once the first file is named, the writer may try every other file it can read.
            const unsigned tried = Files - (c.BadOffsetAt >= 0 ? 1 : 0);
            for (int wait = 0; o.Pumps == 1 && wait < 200 && fs.Calls(TCall::CreateUnnamed) < tried;
                 ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (c.StopAfter >= 0 &&
                o.Lines.back() == "FILE: " + out + NativePath("/g/f") + std::to_string(c.StopAfter))
                o.StopFlag = true;
        };
        const auto run = RunArchive(dir, BuildArchive(Group("", {group})).Bytes, ops, out, fs);
        EXPECT_EQ(run.Error, c.Error);
        for (int f = 0; f < Files; ++f)
            EXPECT_EQ(Slurp(out + NativePath("/g/f") + std::to_string(f)),
                      (f < c.Named ? "data " : "old ") + std::to_string(f))
                << f;
    }
}

} // namespace
