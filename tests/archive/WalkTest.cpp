#include "archive/FileCount.h"
#include "archive/PkgUnpacker.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "tests/archive/SystemCases.h"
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

TEntry SampleTree() {
    return Group("", {
                         Stored("a.txt", "alpha"),
                         Group("sub",
                               {
                                   Stored("b.txt", "beta"),
                                   Group("deeper", {Stored("c.txt", "gamma")}),
                               }),
                         Stored("z.txt", "zulu"),
                     });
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

// What another program puts at a file's name while the run goes is checked as what stood there
// before the run would be: in a folder the run made itself, whose names are taken to be free
// until the file is committed, as much as in one that was there.
std::vector<TAppearsCase> AppearsCases() {
    std::vector<TAppearsCase> cases = {
        TAppearsCase{"writable_file",
                     [](const TTempDir&, const std::string& at) { WriteFile(at, ToBytes("old")); },
                     std::nullopt, [](const std::string& at) { EXPECT_EQ(Slurp(at), "new"); }},
        TAppearsCase{"read_only_file",
                     [](const TTempDir&, const std::string& at) {
                         WriteFile(at, ToBytes("old"));
                         MakeReadOnly(at);
                     },
                     "File access denied",
                     [](const std::string& at) { EXPECT_EQ(Slurp(at), "old"); }},
        TAppearsCase{"folder",
                     [](const TTempDir&, const std::string& at) {
                         std::filesystem::create_directories(at + NativePath("/inside"));
                     },
                     "File access denied",
                     [](const std::string& at) { EXPECT_TRUE(IsDir(at + NativePath("/inside"))); }},
        TAppearsCase{
            "the_input_archive",
            [](const TTempDir& dir, const std::string& at) {
                std::filesystem::create_hard_link(PathOf(dir / "in.pkg"), PathOf(at));
            },
            "Cannot replace the input file",
            [](const std::string& at) { EXPECT_GT(std::filesystem::file_size(at), 100u); }}};
    for (auto& c : SystemAppearsCases())
        cases.push_back(std::move(c));
    return cases;
}

std::string AppearsCaseName(const testing::TestParamInfo<std::tuple<TAppearsCase, bool>>& info) {
    return std::string(std::get<0>(info.param).Id) +
           (std::get<1>(info.param) ? "_in_a_folder_that_was_there" : "_in_a_new_folder");
}

class AppearsMidRun : public testing::TestWithParam<std::tuple<TAppearsCase, bool>> {};

TEST_P(AppearsMidRun, IsCheckedBeforeItIsReplaced) {
    const auto& [c, folderExisted] = GetParam();
    TTempDir dir;
    const std::string out = dir / "out";
    if (folderExisted)
        std::filesystem::create_directories(out + NativePath("/g"));
    TFakeOps ops;
    bool placed = false;
    ops.OnPump = [&](TFakeOps&) {
        if (!placed && Exists(out + NativePath("/g/a"))) {
            c.Place(dir, out + NativePath("/g/b"));
            placed = true;
        }
    };
    const auto run = RunArchive(
        dir, BuildArchive(Group("", {Group("g", {Stored("a", "1"), Stored("b", "new")})})).Bytes,
        ops, out);
    ASSERT_TRUE(placed);
    EXPECT_EQ(run.Error, c.Error);
    c.Check(out + NativePath("/g/b"));
    EXPECT_EQ(ListDir(out + NativePath("/g")), (Lines{"a", "b"})); // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Cases, AppearsMidRun,
                         testing::Combine(testing::ValuesIn(AppearsCases()), testing::Bool()),
                         AppearsCaseName);

// The 259-character limit counts characters, not bytes: each row names the destination and the
// one character its names repeat, both as the archive stores it (Windows-1251) and as it shows
// (UTF-8), which for Cyrillic takes two bytes.
struct TPathLimitCase {
    const char* Id;
    std::string DestLetter; // UTF-8, one character
    std::size_t DestChars;
    std::string StoredLetter; // Windows-1251, one byte
    std::string ShownLetter;  // the same character in UTF-8
};

void PrintTo(const TPathLimitCase& c, std::ostream* os) {
    *os << c.Id;
}

std::string Repeat(const std::string& letter, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += letter;
    return text;
}

// A tree whose deepest entry lies `chars` characters down from the root folder `dest` (itself
// `destChars` characters long): groups of 60 characters, then the leaf, a file holding "ok" or
// an empty group. `path` receives the leaf's path as logged.
TEntry TreeToLength(const TPathLimitCase& c, const std::string& dest, std::size_t destChars,
                    std::size_t chars, bool leafIsGroup, std::string& path) {
    std::size_t left = chars - destChars; // each part costs its name and one separator
    std::vector<std::size_t> groups;
    while (left > 62) {
        groups.push_back(60);
        left -= 61;
    }
    const std::size_t leafChars = left - 1; // at most 61: one more still fits the name field
    TEntry entry = leafIsGroup ? Group(Repeat(c.StoredLetter, leafChars), {})
                               : Stored(Repeat(c.StoredLetter, leafChars), "ok");
    std::string below = "/" + Repeat(c.ShownLetter, leafChars);
    for (std::size_t n : groups) {
        entry = Group(Repeat(c.StoredLetter, n), {std::move(entry)});
        below = "/" + Repeat(c.ShownLetter, n) + below;
    }
    path = dest + NativePath(below);
    return Group("", {std::move(entry)});
}

class PathLimit : public testing::TestWithParam<std::tuple<TPathLimitCase, bool>> {};

TEST_P(PathLimit, A259CharacterPathIsWrittenA260CharacterOneIsNot) {
    const auto& [c, leafIsGroup] = GetParam();
    TTempDir dir;
    const std::string dest = dir / Repeat(c.DestLetter, c.DestChars);
    ASSERT_TRUE(std::all_of(dir.Path().begin(), dir.Path().end(),
                            [](unsigned char b) { return b < 0x80; }));
    const std::size_t destChars = dir.Path().size() + 1 + c.DestChars;
    for (std::size_t chars : {259u, 260u}) {
        SCOPED_TRACE(std::to_string(chars) + " characters");
        std::string path;
        const TEntry root = TreeToLength(c, dest, destChars, chars, leafIsGroup, path);
        if (c.DestLetter.size() > 1 || c.ShownLetter.size() > 1) {
            ASSERT_GT(path.size(), 259u); // more bytes than the limit's characters
        }
        const auto run = RunArchive(dir, BuildArchive(root).Bytes, dest);
        ASSERT_FALSE(run.Lines.empty());
        if (leafIsGroup) {
            // A folder past the limit is not made, and nothing is reported for it alone.
            EXPECT_EQ(run.Error, std::nullopt);
            EXPECT_EQ(IsDir(path), chars == 259);
            EXPECT_EQ(run.Lines.back(), "GRP : " + path);
        } else if (chars == 259) {
            EXPECT_EQ(run.Error, std::nullopt);
            EXPECT_EQ(Slurp(path), "ok");
            EXPECT_EQ(run.Lines.back(), "FILE: " + path);
        } else {
            EXPECT_EQ(run.Error, "Invalid filename");
            EXPECT_FALSE(Exists(path));
        }
    }
}

const TPathLimitCase PathLimitCases[] = {
    {"AsciiNamesBelowALongDestination", "d", 200, "f", "f"},
    {"CyrillicNames", "d", 3, "\xE6", "ж"},
    {"CyrillicDestination", "д", 100, "f", "f"},
    {"CyrillicDestinationAndNames", "д", 100, "\xE6", "ж"},
};

INSTANTIATE_TEST_SUITE_P(Rows, PathLimit,
                         testing::Combine(testing::ValuesIn(PathLimitCases), testing::Bool()),
                         [](const testing::TestParamInfo<PathLimit::ParamType>& info) {
                             return std::string(std::get<0>(info.param).Id) +
                                    (std::get<1>(info.param) ? "_Group" : "_File");
                         });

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

// The progress of an archive run, field by field, as gtest prints and compares it.
auto Fields(const TRunProgress& p) {
    return std::make_tuple(p.Counted, p.FilesDone, p.FilesTotal, p.BytesDone, p.BytesTotal);
}

struct TFileSeen {
    std::string Path; // below the root as the walk shows it: each name as stored
    std::uint32_t Size;
};

// The file items below `group` that the walk handles, in walk order: every item of a known file
// kind, passed over or not, and those of the groups it enters (none named with "..").
void FilesTheWalkHandles(const TEntry& group, const std::string& path,
                         std::vector<TFileSeen>& files) {
    for (const TEntry& e : group.Children) {
        const std::string at = path.empty() ? e.Name : JoinPath(path, e.Name);
        if (e.Kind == StoredKind || e.Kind == CompressedKind)
            files.push_back({at, e.Size.value_or(static_cast<std::uint32_t>(e.Data.size()))});
        else if (e.Kind == GroupKind && !HasDotDotComponent(e.Name))
            FilesTheWalkHandles(e, at, files);
    }
}

// The first report gives the totals of the files the walk will reach; each file the walk
// handles, written, written short or passed over, then moves it on by one file and that file's
// size, right after its lines; groups and other kinds move nothing.
TEST(RunProgress, FollowsEveryFileTheWalkHandles) {
    TEntry far = Stored("cut", "0123456789");
    far.Offset = 0x7000000; // nothing there: written as zeros and reported
    TEntry smallFiles = Group("small", {});
    for (int f = 0; f < 150; ++f)
        smallFiles.Children.push_back(Stored("f" + std::to_string(f), std::string(f % 7, 'x')));
    const std::pair<const char*, TEntry> cases[] = {
        {"a tree of every kind",
         Group("",
               {
                   Stored("a.txt", "alpha"),
                   Group("sub",
                         {
                             Compressed("c.bin", TextData(70000)),
                             Stored("big", TextData(TInputFile::BufferSize)),
                             OtherKind("k7", 7),
                             Group("deeper", {Stored("d", "ddd"), OtherKind("k0", 0)}),
                             Stored("../up.txt", "passed over"),
                         }),
                   Group("a/../..", {Stored("hidden", "not walked"), Stored("h2", "no")}),
                   Stored("z", ""),
                   far,
               })},
        // Named in order after being written ahead, more of them than are ever under way.
        {"small files written ahead", Group("", {Stored("first", "1"), smallFiles})},
    };
    for (const auto& [name, root] : cases) {
        SCOPED_TRACE(name);
        std::vector<TFileSeen> files;
        FilesTheWalkHandles(root, "", files);
        std::uint64_t bytes = 0;
        for (const TFileSeen& f : files)
            bytes += f.Size;
        TTempDir dir;
        TFakeOps ops;
        const auto run = RunArchive(dir, BuildArchive(root).Bytes, ops);
        const std::string out = dir / "out";

        ASSERT_EQ(ops.RunReports.size(), files.size() + 1);
        const auto files32 = static_cast<std::uint32_t>(files.size());
        EXPECT_EQ(Fields(ops.RunReports[0].Progress), Fields({true, 0, files32, 0, bytes}));
        EXPECT_EQ(ops.RunReports[0].LinesBefore, 1u); // after the root's line
        std::uint64_t done = 0;
        for (std::uint32_t k = 1; k <= files32; ++k) {
            const TFileSeen& file = files[k - 1];
            SCOPED_TRACE(file.Path);
            done += file.Size;
            const auto& report = ops.RunReports[k];
            EXPECT_EQ(Fields(report.Progress), Fields({true, k, files32, done, bytes}));
            ASSERT_GE(report.LinesBefore, 1u);
            ASSERT_LE(report.LinesBefore, run.Lines.size());
            const std::string& line = run.Lines[report.LinesBefore - 1];
            const std::string suffix = ": " + JoinPath(out, file.Path);
            EXPECT_EQ(line.substr(line.size() - std::min(line.size(), suffix.size())), suffix);
        }
        EXPECT_EQ(ops.RunReports.back().Progress.Percent(), 100u);
    }
}

TEST(RunProgress, PercentGoesByBytesOrByFiles) {
    TEntry nowhere = Group("lost", {});
    nowhere.Offset = 0x7000000; // the count cannot read it
    struct TCase {
        const char* Name;
        TEntry Root;
        std::vector<unsigned> Percents; // at the count, then after every file
    };
    const TCase cases[] = {
        {"by bytes", Group("", {Stored("one", "1"), Stored("three", "333")}), {0, 25, 100}},
        {"by bytes, the larger first",
         Group("", {Stored("three", "333"), Stored("one", "1")}),
         {0, 75, 100}},
        {"by files when every file is empty",
         Group("", {Stored("e1", ""), Stored("e2", ""), OtherKind("k", 9), Stored("e3", "")}),
         {0, 33, 66, 100}},
        {"an empty archive", Group("", {}), {100}},
        {"not counted", Group("", {Stored("one", "1"), nowhere}), {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        RunArchive(dir, BuildArchive(c.Root).Bytes, ops);
        std::vector<unsigned> percents;
        for (const auto& report : ops.RunReports)
            percents.push_back(report.Progress.Percent());
        EXPECT_EQ(percents, c.Percents);
    }
}

// A stop ends the run short of its totals; one asked before the count ends leaves it not
// counted. A long catalogue lets events through while it is counted.
TEST(RunProgress, AStoppedRunStopsShort) {
    TEntry manyRecords = Group("g1", {});
    for (std::uint32_t i = 0; i < CountPumpRecords; ++i)
        manyRecords.Children.push_back(OtherKind("k", 9));
    const TEntry longCatalogue = Group("", {manyRecords, Group("g2", {Stored("f", "x")})});
    struct TCase {
        const char* Name;
        TEntry Root;
        std::function<void(TFakeOps&)> OnPump;
        bool StoppedFirst;
        std::vector<std::tuple<bool, std::uint32_t, std::uint32_t, std::uint64_t, std::uint64_t>>
            Reports;
        int Pumps;
    };
    const TCase cases[] = {
        {"stopped after the second file",
         SampleTree(),
         [](TFakeOps& o) {
             if (o.Lines.back().ends_with(NativePath("/sub/b.txt")))
                 o.StopFlag = true;
         },
         false,
         {{true, 0, 4, 0, 18}, {true, 1, 4, 5, 18}, {true, 2, 4, 9, 18}},
         3},
        {"stopped before the run", SampleTree(), nullptr, true, {{false, 0, 0, 0, 0}}, 0},
        {"stopped while counting",
         longCatalogue,
         [](TFakeOps& o) { o.StopFlag = true; },
         false,
         {{false, 0, 0, 0, 0}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        ops.OnPump = c.OnPump;
        ops.StopFlag = c.StoppedFirst;
        const auto run = RunArchive(dir, BuildArchive(c.Root).Bytes, ops);
        EXPECT_EQ(run.Error, std::nullopt);
        std::vector<std::tuple<bool, std::uint32_t, std::uint32_t, std::uint64_t, std::uint64_t>>
            reports;
        for (const auto& report : ops.RunReports)
            reports.push_back(Fields(report.Progress));
        EXPECT_EQ(reports, c.Reports);
        EXPECT_LT(ops.RunReports.back().Progress.Percent(), 100u);
        EXPECT_EQ(ops.Pumps, c.Pumps);
        EXPECT_EQ(run.Tally.Files, ops.RunReports.back().Progress.FilesDone);
    }
}

// Where the count cannot read the catalogue the run is not counted, and the walk logs and ends
// exactly as it would without a count; a group the walk passes over is not read by the count
// either, whatever it holds.
TEST(RunProgress, WhatTheCountCannotReadIsLeftToTheWalk) {
    struct TCase {
        const char* Name;
        std::function<TArchive()> Make;
        std::function<Lines(const std::string& out)> Expected;
        std::optional<std::string> Error;
        bool Counted;
    };
    const auto sampleCut = [] {
        auto a = BuildArchive(Group(
            "", {Stored("a", "alpha"), Group("sub", {Stored("b", "beta"), Stored("c", "gamma")})}));
        a.Bytes.resize(a.Places["sub"].DataAt + GroupHeaderSize + ItemRecordSize + 100);
        return a;
    };
    const TCase cases[] = {
        {"a group cycle filling the group table",
         [] {
             auto a = BuildArchive(Group("", {Group("s", {})}));
             PutWord(a.Bytes, a.Places["s"].RecordAt + RecOffset,
                     static_cast<std::uint32_t>(a.Places[""].DataAt));
             return a;
         },
         [](const std::string& out) {
             Lines lines;
             std::string path = out;
             for (int g = 0; g <= 1000; ++g, path += NativePath("/s"))
                 lines.push_back("GRP : " + path);
             return lines;
         },
         "Range check error", false},
        {"an item table cut short", sampleCut,
         [](const std::string& out) {
             return Lines{"GRP : " + out, "FILE: " + out + NativePath("/a"),
                          "GRP : " + out + NativePath("/sub")};
         },
         "Read beyond end of file", false},
        {"the root past the end",
         [] {
             auto a = BuildArchive(SampleTree());
             PutWord(a.Bytes, 0, 0x7000000);
             return a;
         },
         [](const std::string& out) { return Lines{"GRP : " + out}; }, "Read beyond end of file",
         false},
        {"an item total of 2^31 in a sub-group",
         [] {
             TEntry sub = Group("sub", {Stored("x", "1")});
             sub.ItemTotal = 0x80000000;
             return BuildArchive(Group("", {Stored("a", "1"), sub}));
         },
         [](const std::string& out) {
             return Lines{"GRP : " + out, "FILE: " + out + NativePath("/a"),
                          "GRP : " + out + NativePath("/sub")};
         },
         "Range check error", false},
        {"a group passed over that points nowhere",
         [] {
             TEntry up = Group("x/..", {Stored("y", "1")});
             up.Offset = 0x7000000;
             return BuildArchive(Group("", {Stored("a", "1"), up}));
         },
         [](const std::string& out) {
             return Lines{"GRP : " + out, "FILE: " + out + NativePath("/a"),
                          "SKIP: " + JoinPath(out, "x/..")};
         },
         std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        const auto run = RunArchive(dir, c.Make().Bytes, ops);
        EXPECT_EQ(run.Error, c.Error);
        EXPECT_EQ(run.Lines, c.Expected(dir / "out"));
        ASSERT_FALSE(ops.RunReports.empty());
        EXPECT_EQ(ops.RunReports[0].Progress.Counted, c.Counted);
        // Not counted, the files the walk handles still move it on, one by one.
        for (std::uint32_t k = 0; k < ops.RunReports.size(); ++k) {
            EXPECT_EQ(ops.RunReports[k].Progress.Counted, c.Counted);
            EXPECT_EQ(ops.RunReports[k].Progress.FilesDone, k);
            if (!c.Counted) {
                EXPECT_EQ(ops.RunReports[k].Progress.FilesTotal, 0u);
                EXPECT_EQ(ops.RunReports[k].Progress.BytesTotal, 0u);
            }
        }
    }
}

// The sizes of the files below `folder`, added up.
std::uint64_t BytesOnDisk(const std::string& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

// Files written (complete or not, passed over not), group folders walked below the
// destination, and the bytes of the files as written: a raw copy counts what it copied.
TEST(RunTally, CountsWhatWasWritten) {
    const TBytes content = TextData(70000);
    const std::uint64_t raw = ChunkStream(Chunks(content)).size() - 4; // from chunk 1's data
    TEntry far = Stored("cut", "0123456789");
    far.Offset = 0x7000000; // written as ten zeros, reported incomplete
    const TEntry tree = Group("", {
                                      Stored("a", "alpha"),
                                      Stored("../skip", "passed over"),
                                      Group("sub", {Compressed("c", content), far}),
                                      Group("empty", {}),
                                      Group("x/../..", {Stored("no", "not walked")}),
                                      OtherKind("k", 9),
                                  });
    struct TCase {
        const char* Name;
        TEntry Root;
        bool Raw;
        std::size_t CutEnd; // bytes taken off the archive's end
        std::string Error;
        std::uint32_t Files, Folders;
        std::uint64_t Bytes;
    };
    const TCase cases[] = {
        {"decompressed", tree, false, 0, "Incomplete files: 1", 3, 2, 5 + 70000 + 10},
        {"raw copy", tree, true, 0, "Incomplete files: 1", 3, 2, 5 + raw + 10},
        {"raw copy cut by the archive end",
         Group("", {Stored("a", "alpha"), Compressed("c", content)}), true, 100,
         "Incomplete files: 1", 2, 0, 5 + raw - 100},
        {"a sample tree", SampleTree(), false, 0, "", 4, 2, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        ops.Raw = c.Raw;
        TBytes bytes = BuildArchive(c.Root).Bytes;
        bytes.resize(bytes.size() - c.CutEnd);
        const auto run = RunArchive(dir, bytes, ops);
        EXPECT_EQ(run.Error.value_or(""), c.Error);
        EXPECT_EQ(run.Tally.Files, c.Files);
        EXPECT_EQ(run.Tally.Folders, c.Folders);
        EXPECT_EQ(run.Tally.Bytes, c.Bytes);
        EXPECT_EQ(run.Tally.Bytes, BytesOnDisk(dir / "out"));
    }
}

TEST(RunTally, EachRunStartsFromNothing) {
    TTempDir dir;
    TFakeOps ops;
    TPkgUnpacker unpacker(ops);
    WriteFile(dir / "one.pkg", BuildArchive(SampleTree()).Bytes);
    WriteFile(dir / "two.pkg", BuildArchive(Group("", {Stored("only", "1")})).Bytes);
    {
        const THangGuard guard("the two runs", 2 * RunLimit);
        unpacker.UnpackPkg(dir / "one.pkg", dir / "out1");
        unpacker.UnpackPkg(dir / "two.pkg", dir / "out2");
    }
    EXPECT_EQ(unpacker.Tally().Files, 1u);
    EXPECT_EQ(unpacker.Tally().Folders, 0u);
    EXPECT_EQ(unpacker.Tally().Bytes, 1u);
    EXPECT_EQ(ops.RunReports.back().Progress.FilesDone, 1u);
}

} // namespace
