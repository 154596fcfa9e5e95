// Archives patched with the changed files of a folder.
//
// Archives patched with the changed files of a folder: unpacked, changed and repacked, an archive
// unpacks to exactly the changed folder, and every byte the change does not concern stays.
#include "pack/ArchiveRepacker.h"
#include "pack/DataBlock.h"
#include "platform/RunError.h"
#include "run/RunGuard.h"
#include "tests/pack/PackHelpers.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;
namespace stdfs = std::filesystem;

namespace {

std::string LogTagOf(const TArchive& archive, const TChange& change) {
    const std::size_t record = archive.Places.at(change.ArchivePath).RecordAt;
    return WordAt(archive.Bytes, record + RecKind) == StoredKind ? "FILE" : "ZL02";
}

TEntry Tree() {
    return Group("", {Stored("top.txt", TextData(3000, 1)),
                      Group("sub", {Compressed("c.bin", TextData(100000, 2)),
                                    Group("deeper", {Stored("d.txt", TextData(500, 3)),
                                                     Compressed("e.bin", NoiseData(2000, 4))})}),
                      Compressed("last.bin", TextData(70000, 5))});
}

std::vector<TChange> TreeChanges() {
    // The stored file grows past what one read takes, the compressed one by more than a chunk.
    return {{"sub/c.bin", "sub/c.bin", TextData(150000, 6)},
            {"sub/deeper/d.txt", "sub/deeper/d.txt", NoiseData(600000, 7)}};
}

// Items whose records point at the block of the item before them, as an archive that keeps
// one content once for two names has them.
TEntry SharedBlocks() {
    const TBytes stored = TextData(3000, 11), packed = TextData(90000, 12);
    TEntry root = Group("", {Stored("one.txt", stored), Stored("two.txt", stored),
                             Compressed("three.bin", packed), Compressed("four.bin", packed)});
    const TArchive plain = BuildArchive(root);
    root.Children[1].Offset = static_cast<std::uint32_t>(plain.Places.at("one.txt").DataAt);
    root.Children[3].Offset = static_cast<std::uint32_t>(plain.Places.at("three.bin").DataAt);
    return root;
}

TEntry UnknownKinds() {
    TEntry withBlock = OtherKind("weird.dat", 7);
    withBlock.Block = NoiseData(500, 21); // a block nobody reads: a gap to keep
    return Group("", {OtherKind("zero", 0), Stored("s.txt", TextData(800, 22)), withBlock,
                      OtherKind("high", 0xFFFFFFFF), Compressed("c.bin", TextData(40000, 23)),
                      OtherKind("four", 4)});
}

// A file of the folder the archive does not name, and the note that leaves it out, if any.
struct TAddition {
    std::string DiskPath;
    TBytes Content;
    std::string Note;
};

struct TRoundTrip {
    const char* Name;
    TEntry Root;
    TDataOrder Order;
    TBytes Tail;                  // bytes after the last block, which no record names
    std::vector<TChange> Changes; // in walk order
    // Files added, and the archive paths of the groups that gain records ("" the root).
    std::vector<TAddition> Added = {};
    std::vector<std::string> Grown = {};
};

// A root holding groups up to the catalogue's capacity, the root among them.
TEntry FullOfGroups() {
    std::vector<TEntry> groups;
    for (std::uint32_t i = 1; i < MaxGroups; ++i)
        groups.push_back(Group("g" + std::to_string(i), {}));
    groups.push_back(Stored("s.txt", TextData(10, 90)));
    return Group("", std::move(groups));
}

std::vector<TRoundTrip> RoundTrips() {
    const std::string folder = AnsiName("Папка"), file = AnsiName("Файл ёлки.txt"),
                      packed = AnsiName("Сжатый.bin");
    std::vector<TRoundTrip> rows = {
        {"nested groups", Tree(), TDataOrder::Walk, {}, TreeChanges()},
        {"scattered data", Tree(), TDataOrder::Scattered, {}, TreeChanges()},
        {"empty items filled",
         Group("", {Stored("empty.txt", TBytes{}), Compressed("empty.bin", TBytes{}),
                    Stored("full.txt", TextData(100, 31))}),
         TDataOrder::Walk,
         {},
         {{"empty.txt", "empty.txt", ToBytes("now something")},
          {"empty.bin", "empty.bin", TextData(70000, 32)}}},
        {"items emptied",
         Group("", {Stored("full.txt", TextData(1000, 33)),
                    Compressed("full.bin", TextData(70000, 34)), Stored("empty.txt", TBytes{})}),
         TDataOrder::Walk,
         {},
         {{"full.txt", "full.txt", {}}, {"full.bin", "full.bin", {}}}},
        {"unknown kinds, and bytes after the last block",
         UnknownKinds(),
         TDataOrder::Walk,
         NoiseData(77, 26),
         {{"s.txt", "s.txt", NoiseData(900, 24)}, {"c.bin", "c.bin", TextData(45000, 25)}}},
        {"two items sharing one data block",
         SharedBlocks(),
         TDataOrder::Walk,
         {},
         {{"two.txt", "two.txt", TextData(3000, 13)},
          {"four.bin", "four.bin", TextData(90000, 14)}}},
        {"chunk boundaries",
         Group("", {Stored("s.txt", TextData(10, 41)), Compressed("c64k", TextData(65536, 42)),
                    Compressed("c128k", TextData(131072, 43)),
                    Compressed("c64k1", TextData(65537, 44))}),
         TDataOrder::Walk,
         {},
         {{"s.txt", "s.txt", NoiseData(65537, 45)},
          {"c64k", "c64k", NoiseData(65536, 46)},
          {"c128k", "c128k", TextData(131072, 47)},
          {"c64k1", "c64k1", NoiseData(65537, 48)}}},
        {"Windows-1251 names",
         Group("", {Group(folder, {Stored(file, TextData(900, 51)),
                                   Compressed(packed, TextData(80000, 52))})}),
         TDataOrder::Walk,
         {},
         {{folder + "/" + file, "Папка/Файл ёлки.txt", NoiseData(1000, 53)},
          {folder + "/" + packed, "Папка/Сжатый.bin", TextData(81000, 54)}}},
        // Unpacking makes no folder for a name's own '/': groups before them make them.
        {"names holding '/'",
         Group("", {Group("dir", {Stored("first.txt", TextData(600, 60)),
                                  Group("deep", {Stored("d.txt", TextData(60, 71))})}),
                    Stored("dir/in.txt", TextData(700, 61)),
                    Compressed("dir/deep/c.bin", TextData(50000, 62)),
                    Group("g", {Group("x", {Stored("w.txt", TextData(10, 72))}),
                                Stored("x/y.txt", TextData(300, 63)),
                                Stored("./dot.txt", TextData(200, 64)),
                                Compressed("x//z.bin", TextData(30000, 65))})}),
         TDataOrder::Walk,
         {},
         {{"dir/deep/c.bin", "dir/deep/c.bin", TextData(52000, 67)},
          {"g/./dot.txt", "g/dot.txt", TextData(250, 68)},
          {"g/x//z.bin", "g/x/z.bin", NoiseData(30000, 69)}}},
    };
    // And a name holding '\', as the system reads it.
    TRoundTrip& slashes = rows.back();
    for (TEntry& item : BackslashName().Items)
        slashes.Root.Children.push_back(std::move(item));
    slashes.Changes.push_back({"back\\slash.txt", BackslashName().DiskPath, TextData(120, 70)});

    // Files the archive does not name, added.
    const std::string longest(63, 'n');
    rows.push_back({"files added to groups and in new folders",
                    Tree(),
                    TDataOrder::Scattered,
                    {},
                    TreeChanges(),
                    {{"sub/new.txt", TextData(700, 80), ""},
                     {"sub/deeper/more.bin", TextData(70000, 81), ""},
                     {"top2.txt", NoiseData(300, 82), ""},
                     {"n1/n2/n3/deep.txt", TextData(100, 83), ""},
                     {"n1/side.bin", TBytes{}, ""},
                     {"sub/newdir/x.bin", NoiseData(66000, 84), ""}},
                    {"", "sub", "sub/deeper"}});
    rows.push_back({"Windows-1251 names added",
                    Group("", {Group(folder, {Stored(file, TextData(900, 51))})}),
                    TDataOrder::Walk,
                    {},
                    {},
                    {{"Папка/Новый файл.txt", TextData(400, 85), ""},
                     {"Новая папка/ёж №1.bin", TextData(500, 86), ""},
                     {"日本.txt", TextData(10, 87), PackText::NameNotAnsi}},
                    {"", folder}});
    rows.push_back({"names at the 63-character limit",
                    Group("", {Stored("a.txt", TextData(100, 88))}),
                    TDataOrder::Walk,
                    {},
                    {},
                    {{longest, TextData(63, 89), ""},
                     {longest + "x", TextData(64, 90), PackText::NameTooLong},
                     {"d" + longest.substr(1) + "/" + longest, TextData(20, 91), ""},
                     {"e" + longest + "/f.txt", TextData(20, 92), PackText::NameTooLong}},
                    {""}});
    rows.push_back({"the catalogue's capacity reached",
                    FullOfGroups(),
                    TDataOrder::Walk,
                    {},
                    {},
                    {{"y.txt", TextData(30, 93), ""},
                     {"newdir/x.txt", TextData(30, 94), PackText::CatalogueFull},
                     {"g5/in.txt", TextData(30, 95), ""}},
                    {"", "g5"}});
    return rows;
}

// The row's new files put in the folder: without adding, each is noted and the copy is the one
// with the changes alone; with adding, the copy is that one with only the words leading to the
// groups that grew rewritten, followed by the new blocks and the groups written again (their
// old header words and records kept), and it unpacks to the folder, less what is noted.
void ExpectAdded(const TRoundTrip& row, const TTempDir& dir, const TArchive& archive,
                 TFiles expected, std::uint64_t bytes) {
    std::vector<TRunNote> notInArchive, notes;
    for (const TAddition& added : row.Added) {
        std::filesystem::create_directories(
            PathOf(dir / ("files/" + added.DiskPath)).parent_path());
        WriteFile(dir / ("files/" + added.DiskPath), added.Content);
        const std::string path = dir / ("files/" + added.DiskPath);
        notInArchive.push_back({path, PackText::NotInArchive});
        if (!added.Note.empty())
            notes.push_back({path, added.Note});
        else {
            expected[added.DiskPath] = added.Content;
            bytes += added.Content.size();
        }
    }
    const auto sorted = [](std::vector<TRunNote> v) {
        std::sort(v.begin(), v.end(),
                  [](const TRunNote& a, const TRunNote& b) { return a.Path < b.Path; });
        return v;
    };
    const TBytes changed = ReadFile(dir / "changed.pkg");
    const TRepackRun plain = Repack(dir / "in.pkg", dir / "files", dir / "plain.pkg");
    ASSERT_EQ(plain.Error(), "");
    EXPECT_EQ(sorted(plain.Notes), sorted(notInArchive));
    EXPECT_TRUE(ReadFile(dir / "plain.pkg") == changed) << "without adding: other than the changes";

    TFakeOps ops;
    const TRepackRun run = Repack(ops, dir / "in.pkg", dir / "files", dir / "added.pkg",
                                  RealFileSystem(), TDeflater::DefaultLevel, true);
    ASSERT_EQ(run.Error(), "");
    EXPECT_EQ(sorted(run.Notes), sorted(notes));
    EXPECT_EQ(run.Tally.Files, row.Changes.size() + row.Added.size() - notes.size());
    EXPECT_EQ(run.Tally.Bytes, bytes);
    EXPECT_EQ(ops.Lines.size(), run.Tally.Files);
    const TBytes out = ReadFile(dir / "added.pkg");
    ASSERT_GT(out.size(), changed.size());
    TBytes prefix(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(changed.size()));
    // The word leading to each grown group, and where it leads now.
    std::map<std::size_t, std::uint32_t> leads;
    for (const std::string& grown : row.Grown) {
        const std::size_t word = grown.empty() ? 0 : archive.Places.at(grown).RecordAt + RecOffset;
        leads[word] = WordAt(out, word).value();
        EXPECT_GE(leads[word], changed.size()) << "'" << grown << "' not moved to the end";
        PutWord(prefix, word, WordAt(changed, word).value());
    }
    for (const std::string& grown : row.Grown) {
        SCOPED_TRACE("grown group '" + grown + "'");
        const TPlace& place = archive.Places.at(grown);
        const std::uint32_t at = leads.at(grown.empty() ? 0 : place.RecordAt + RecOffset);
        // Its header words and old records as they were (the changes' words included), but for
        // the words leading to grown groups below it.
        const std::uint32_t total = WordAt(changed, place.DataAt + 4).value();
        const std::size_t length = 12 + std::size_t(total) * 158;
        ASSERT_LE(at + length, out.size());
        TBytes moved(out.begin() + at, out.begin() + static_cast<std::ptrdiff_t>(at + length));
        const TBytes old(changed.begin() + static_cast<std::ptrdiff_t>(place.DataAt),
                         changed.begin() + static_cast<std::ptrdiff_t>(place.DataAt + length));
        EXPECT_GT(WordAt(moved, 4).value(), total) << "no records added";
        PutWord(moved, 4, total);
        for (const auto& [word, to] : leads)
            if (word >= place.DataAt && word < place.DataAt + length) {
                EXPECT_EQ(WordAt(moved, word - place.DataAt), to);
                PutWord(moved, word - place.DataAt, WordAt(changed, word).value());
            }
        EXPECT_TRUE(moved == old) << "its header or old records rewritten";
    }
    EXPECT_TRUE(prefix == changed) << "a word other than those leading to the grown groups";

    ASSERT_EQ(Unpack(dir / "added.pkg", dir / "again-added"), "");
    EXPECT_TRUE(FilesBelow(dir / "again-added") == expected) << "unpacked again: other files";
}

// Each archive unpacked, repacked unchanged (a copy byte for byte), then with files changed
// (only their records' size and position rewritten, their new blocks appended), and the
// result unpacked again: exactly the changed folder.
TEST(Repack, RoundTripsThroughTheFolder) {
    for (const auto& row : RoundTrips()) {
        SCOPED_TRACE(row.Name);
        TTempDir dir;
        TArchive archive = BuildArchive(row.Root, row.Order);
        Decorate(archive);
        archive.Bytes.insert(archive.Bytes.end(), row.Tail.begin(), row.Tail.end());
        WriteFile(dir / "in.pkg", archive.Bytes);
        ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
        const TFiles unpacked = FilesBelow(dir / "files");

        TFakeOps sameOps;
        const TRepackRun same = Repack(sameOps, dir / "in.pkg", dir / "files", dir / "same.pkg");
        ASSERT_EQ(same.Error(), "");
        EXPECT_TRUE(ReadFile(dir / "same.pkg") == archive.Bytes) << "unchanged: not a copy";
        EXPECT_EQ(same.Tally.Files, 0u);
        EXPECT_EQ(same.Notes, std::vector<TRunNote>{});
        EXPECT_EQ(sameOps.Lines, Lines{});

        TFiles expected = unpacked;
        std::uint64_t bytes = 0;
        for (const auto& change : row.Changes) {
            ASSERT_TRUE(unpacked.contains(change.DiskPath)) << change.DiskPath;
            ASSERT_NE(unpacked.at(change.DiskPath), change.Content) << change.DiskPath;
            WriteFile(dir / ("files/" + change.DiskPath), change.Content);
            expected[change.DiskPath] = change.Content;
            bytes += change.Content.size();
        }
        TFakeOps ops;
        ops.Addr = true;
        const TRepackRun changed = Repack(ops, dir / "in.pkg", dir / "files", dir / "changed.pkg");
        ASSERT_EQ(changed.Error(), "");
        EXPECT_EQ(changed.Notes, std::vector<TRunNote>{});
        EXPECT_EQ(changed.Tally.Files, row.Changes.size());
        EXPECT_EQ(changed.Tally.Bytes, bytes);
        const TBytes out = ReadFile(dir / "changed.pkg");
        std::vector<std::uint32_t> offsets;
        ExpectPatchedCopy(archive, out, row.Changes, &offsets);
        Lines log;
        for (std::size_t i = 0; i < row.Changes.size() && i < offsets.size(); ++i)
            log.push_back(ExpectedLine(LogTagOf(archive, row.Changes[i]), true, offsets[i] + 4,
                                       dir / ("files/" + row.Changes[i].DiskPath)));
        EXPECT_EQ(ops.Lines, log);

        ASSERT_EQ(Unpack(dir / "changed.pkg", dir / "again"), "");
        EXPECT_TRUE(FilesBelow(dir / "again") == expected) << "unpacked again: other files";
        if (!row.Added.empty())
            ExpectAdded(row, dir, archive, expected, bytes);
    }
}

// A file that differs from its item in one byte alone, at either end or at either side of a
// chunk's end, or by one byte more or fewer, is a change.
TEST(Repack, OneByteOtherIsAChange) {
    const TBytes content = TextData(3 * 65536 + 1, 1);
    std::vector<std::pair<std::string, TBytes>> others;
    for (std::size_t at : {std::size_t(0), std::size_t(65535), std::size_t(65536),
                           std::size_t(2 * 65536 - 1), content.size() - 1}) {
        TBytes other = content;
        other[at] ^= 0x01;
        others.emplace_back("byte " + std::to_string(at), other);
    }
    TBytes longer = content;
    longer.push_back(0);
    others.emplace_back("a zero byte more", longer);
    others.emplace_back("a byte fewer", TBytes(content.begin(), content.end() - 1));
    for (bool compressed : {false, true}) {
        for (const auto& [name, other] : others) {
            SCOPED_TRACE(std::string(compressed ? "compressed, " : "stored, ") + name);
            TTempDir dir;
            const TArchive archive = BuildArchive(
                Group("", {compressed ? Compressed("f.bin", content) : Stored("f.bin", content)}));
            WriteFile(dir / "in.pkg", archive.Bytes);
            ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
            WriteFile(dir / "files/f.bin", other);
            const TRepackRun run = Repack(dir / "in.pkg", dir / "files", dir / "out.pkg");
            ASSERT_EQ(run.Error(), "");
            EXPECT_EQ(run.Tally.Files, 1u);
            ExpectPatchedCopy(archive, ReadFile(dir / "out.pkg"), {{"f.bin", "f.bin", other}});
        }
    }
}

// An empty item filled, then emptied again: each time a block of its own, the second one the
// skipped word alone.
TEST(Repack, AnEmptyItemFilledAndEmptiedAgain) {
    TTempDir dir;
    TArchive archive =
        BuildArchive(Group("", {Stored("s.txt", TBytes{}), Compressed("c.bin", TBytes{})}));
    Decorate(archive);
    WriteFile(dir / "in.pkg", archive.Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    EXPECT_EQ(FilesBelow(dir / "files"), (TFiles{{"c.bin", {}}, {"s.txt", {}}}));

    const std::vector<TChange> filled = {{"s.txt", "s.txt", ToBytes("stored")},
                                         {"c.bin", "c.bin", TextData(100000, 1)}};
    for (const auto& change : filled)
        WriteFile(dir / ("files/" + change.DiskPath), change.Content);
    ASSERT_EQ(Repack(dir / "in.pkg", dir / "files", dir / "filled.pkg").Error(), "");
    const TArchive filledArchive{ReadFile(dir / "filled.pkg"), archive.Places};
    ExpectPatchedCopy(archive, filledArchive.Bytes, filled);

    const std::vector<TChange> emptied = {{"s.txt", "s.txt", {}}, {"c.bin", "c.bin", {}}};
    for (const auto& change : emptied)
        WriteFile(dir / ("files/" + change.DiskPath), change.Content);
    ASSERT_EQ(Repack(dir / "filled.pkg", dir / "files", dir / "emptied.pkg").Error(), "");
    ExpectPatchedCopy(filledArchive, ReadFile(dir / "emptied.pkg"), emptied);
    ASSERT_EQ(Unpack(dir / "emptied.pkg", dir / "again"), "");
    EXPECT_EQ(FilesBelow(dir / "again"), (TFiles{{"c.bin", {}}, {"s.txt", {}}}));
}

// Items unpacked to one path, one over the other: the file holds the last one's content, so only
// the last is compared, and only the last changes.
TEST(Repack, OfItemsOfOnePathOnlyTheLastIsComparedAndChanged) {
    struct TCase {
        const char* Name;
        TEntry Root;
        std::string Path;
    };
    const TCase cases[] = {
        {"three stored items",
         Group("", {Stored("dup.txt", "first"), Stored("dup.txt", "second one"),
                    Stored("dup.txt", "the third")}),
         "dup.txt"},
        {"compressed, then stored",
         Group("", {Compressed("dup.bin", TextData(70000, 1)), Stored("dup.bin", "the last")}),
         "dup.bin"},
        {"stored, then compressed",
         Group("", {Stored("dup.bin", "the first"), Compressed("dup.bin", TextData(70000, 2))}),
         "dup.bin"},
        {"a name holding '/', then a group's item",
         Group("", {Group("a", {}), Stored("a/b.txt", "by its name"),
                    Group("a", {Stored("b.txt", "in a group")})}),
         "a/b.txt"},
        {"a group's item, then a name holding '/'",
         Group("", {Group("a", {Compressed("b.txt", TextData(5000, 3))}),
                    Stored("a/b.txt", "by its name")}),
         "a/b.txt"},
        {"two groups of one name",
         Group("", {Group("g", {Stored("f", "in the first")}),
                    Group("g", {Stored("f", "in the second")})}),
         "g/f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TArchive archive = BuildArchive(c.Root);
        Decorate(archive);
        WriteFile(dir / "in.pkg", archive.Bytes);
        ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
        ASSERT_EQ(FilesBelow(dir / "files").size(), 1u);

        TFakeOps same;
        ASSERT_EQ(Repack(same, dir / "in.pkg", dir / "files", dir / "same.pkg").Error(), "");
        EXPECT_TRUE(ReadFile(dir / "same.pkg") == archive.Bytes) << "unchanged: not a copy";
        ASSERT_FALSE(same.RunReports.empty());
        EXPECT_EQ(same.RunReports.back().Progress.FilesTotal, 1u);
        EXPECT_EQ(same.RunReports.back().Progress.FilesDone, 1u);

        // The builder's places name the last record of a path.
        const std::vector<TChange> change = {{c.Path, c.Path, TextData(66000, 4)}};
        WriteFile(dir / ("files/" + c.Path), change[0].Content);
        const TRepackRun changed = Repack(dir / "in.pkg", dir / "files", dir / "changed.pkg");
        ASSERT_EQ(changed.Error(), "");
        EXPECT_EQ(changed.Tally.Files, 1u);
        ExpectPatchedCopy(archive, ReadFile(dir / "changed.pkg"), change);
        ASSERT_EQ(Unpack(dir / "changed.pkg", dir / "again"), "");
        EXPECT_EQ(FilesBelow(dir / "again"), (TFiles{{c.Path, change[0].Content}}));
    }
}

// Two groups whose records lead to one group header: its item has two files, and can keep only
// one content. The later file's is packed, and the earlier one's path is noted.
TEST(Repack, OneRecordReachedByTwoPathsTakesTheLaterFile) {
    TTempDir dir;
    TEntry root = Group("", {Group("a", {Stored("f.txt", "shared")}),
                             Group("b", {Stored("own.txt", "never reached")})});
    root.Children[1].Offset = static_cast<std::uint32_t>(BuildArchive(root).Places.at("a").DataAt);
    WriteFile(dir / "in.pkg", BuildArchive(root).Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    ASSERT_EQ(FilesBelow(dir / "files"),
              (TFiles{{"a/f.txt", ToBytes("shared")}, {"b/f.txt", ToBytes("shared")}}));
    ASSERT_EQ(Repack(dir / "in.pkg", dir / "files", dir / "same.pkg").Error(), "");
    EXPECT_TRUE(ReadFile(dir / "same.pkg") == ReadFile(dir / "in.pkg")) << "unchanged: not a copy";

    WriteFile(dir / "files/a/f.txt", ToBytes("from a"));
    WriteFile(dir / "files/b/f.txt", ToBytes("from b"));
    const TRepackRun run = Repack(dir / "in.pkg", dir / "files", dir / "out.pkg");
    ASSERT_EQ(run.Error(), "");
    EXPECT_EQ(run.Notes, (std::vector<TRunNote>{{dir / "files/a/f.txt",
                                                 std::string(PackText::SharedRecord) +
                                                     (dir / "files/b/f.txt") +
                                                     "; that file's content is packed for both"}}));
    ASSERT_EQ(Unpack(dir / "out.pkg", dir / "again"), "");
    EXPECT_EQ(FilesBelow(dir / "again"),
              (TFiles{{"a/f.txt", ToBytes("from b")}, {"b/f.txt", ToBytes("from b")}}));
}

// Damaged items unpack with zeros where their data ends short: a folder left as unpacking wrote
// it is no change, and the full content put there is.
TEST(Repack, DamagedItemsAreComparedAsUnpackingWritesThem) {
    const TBytes content = TextData(200000, 1);
    const std::vector<TBytes> chunks = Chunks(content);
    TEntry shortChunks = Compressed("cut.bin", content);
    shortChunks.ChunkList = std::vector<TBytes>(chunks.begin(), chunks.begin() + 2);
    std::vector<TBytes> flipped = chunks;
    flipped[1][20] ^= 0xFF;
    TEntry damagedChunk = Compressed("cut.bin", content);
    damagedChunk.ChunkList = flipped;
    TEntry pastTheEnd = Stored("cut.bin", TextData(5000, 2));
    pastTheEnd.Size = 9000;
    const std::pair<const char*, TEntry> cases[] = {
        {"the chunks stop short", shortChunks},
        {"a chunk damaged", damagedChunk},
        {"stored data past the archive's end", pastTheEnd},
    };
    for (const auto& [name, item] : cases) {
        SCOPED_TRACE(name);
        TTempDir dir;
        // The damaged item's block ends the archive.
        TArchive archive = BuildArchive(Group("", {Stored("before.txt", "intact"), item}));
        Decorate(archive);
        WriteFile(dir / "in.pkg", archive.Bytes);
        ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "Incomplete files: 1");
        const TBytes unpacked = ReadFile(dir / "files/cut.bin");
        ASSERT_EQ(unpacked.size(), item.Size.value_or(static_cast<std::uint32_t>(content.size())));
        ASSERT_EQ(unpacked.back(), 0);

        const TRepackRun same = Repack(dir / "in.pkg", dir / "files", dir / "same.pkg");
        ASSERT_EQ(same.Error(), "");
        EXPECT_TRUE(ReadFile(dir / "same.pkg") == archive.Bytes) << "unchanged: not a copy";
        EXPECT_EQ(same.Tally.Files, 0u);

        // The last byte alone made something else.
        TBytes last = unpacked;
        last.back() = 1;
        WriteFile(dir / "files/cut.bin", last);
        const std::vector<TChange> change = {{"cut.bin", "cut.bin", last}};
        ASSERT_EQ(Repack(dir / "in.pkg", dir / "files", dir / "changed.pkg").Error(), "");
        ExpectPatchedCopy(archive, ReadFile(dir / "changed.pkg"), change);
        ASSERT_EQ(Unpack(dir / "changed.pkg", dir / "again"), "");
        EXPECT_EQ(ReadFile(dir / "again/cut.bin"), last);
    }
}

// A folder that can be reached but not listed: its strays go unseen, which is noted, while the
// files the archive names in it are looked up by name and put back like any other.
TEST(Repack, AFolderThatCannotBeListedIsNoted) {
    TTempDir dir;
    TArchive archive = BuildArchive(
        Group("", {Stored("a.txt", "alpha"), Group("sub", {Stored("b.txt", "beta")})}));
    Decorate(archive);
    WriteFile(dir / "in.pkg", archive.Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    WriteFile(dir / "files/sub/stray.txt", ToBytes("not seen"));
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a file in it changed" : "nothing changed");
        if (changed)
            WriteFile(dir / "files/sub/b.txt", ToBytes("changed"));
        TFaultyFileSystem fs;
        fs.Fail(TFaultyFileSystem::TCall::ListFolder, EACCES, 1); // the root is listed, "sub" not
        TFakeOps ops;
        const TRepackRun run = Repack(ops, dir / "in.pkg", dir / "files", dir / "out.pkg", fs);
        ASSERT_EQ(run.Error(), "");
        if (changed) {
            ExpectPatchedCopy(archive, ReadFile(dir / "out.pkg"),
                              {{"sub/b.txt", "sub/b.txt", ToBytes("changed")}});
        } else {
            EXPECT_TRUE(ReadFile(dir / "out.pkg") == archive.Bytes) << "not a copy";
        }
        EXPECT_EQ(run.Notes, (std::vector<TRunNote>{
                                 {dir / "files/sub",
                                  "File access denied. Not read; only the files the archive "
                                  "names were looked for below it"}}));
    }
}

// Each bad input ends the run with its error, naming its file, and leaves no output (or the
// old one as it was), no temporary file beside it, and the archive as it was.
TEST(Repack, BadInputLeavesNoOutput) {
    // What concerns the archive is left unnamed: the run names its input.
    const auto archiveNamed = [](const TPaths&) { return std::string(); };
    const auto outNamed = [](const TPaths& p) { return p.Out; };
    const auto fileNamed = [](const TPaths& p) { return p.Dir + NativePath("/a.txt"); };
    std::vector<TBadInput> cases = {
        {"missing archive", [](const TTempDir& dir, TPaths& p) { p.Archive = dir / "missing.pkg"; },
         ErrorText::FileNotFound, archiveNamed},
        {"catalogue cut short",
         [](const TTempDir& dir, TPaths& p) {
             TBytes bytes = ReadFile(p.Archive);
             bytes.resize(4 + 12 + 100);
             p.Archive = dir / "cut.pkg";
             WriteFile(p.Archive, bytes);
         },
         ErrorText::ReadBeyondEof, archiveNamed},
        {"level above 12", [](const TTempDir&, TPaths& p) { p.Level = 13; }, ErrorText::RangeCheck,
         [](const TPaths&) { return std::string(); }},
        {"level below 0", [](const TTempDir&, TPaths& p) { p.Level = -1; }, ErrorText::RangeCheck,
         [](const TPaths&) { return std::string(); }},
        {"output is the archive", [](const TTempDir&, TPaths& p) { p.Out = p.Archive; },
         ErrorText::ReplacesInput, outNamed},
        {"output is another name of the archive",
         [](const TTempDir&, TPaths& p) {
             std::filesystem::remove(PathOf(p.Out));
             std::filesystem::create_hard_link(PathOf(p.Archive), PathOf(p.Out));
         },
         ErrorText::ReplacesInput, outNamed},
        {"output is a file being packed",
         [](const TTempDir&, TPaths& p) { p.Out = p.Dir + "/c.bin"; }, ErrorText::ReplacesInput,
         outNamed},
        {"output is another name of a file being packed",
         [](const TTempDir&, TPaths& p) {
             std::filesystem::remove(PathOf(p.Out));
             std::filesystem::create_hard_link(PathOf(p.Dir + "/c.bin"), PathOf(p.Out));
         },
         ErrorText::ReplacesInput, outNamed},
        {"output's folder is a file",
         [](const TTempDir&, TPaths& p) { p.Out = p.Archive + "/new.pkg"; },
         ErrorText::InvalidFilename, outNamed},
        {"missing folder", [](const TTempDir& dir, TPaths& p) { p.Dir = dir / "missing"; },
         ErrorText::FileNotFound, [](const TPaths& p) { return p.Dir; }},
        {"folder is a file", [](const TTempDir&, TPaths& p) { p.Dir = p.Archive; },
         ErrorText::InvalidFilename, [](const TPaths& p) { return p.Dir; }},
        {"a file of 2 GiB",
         [](const TTempDir&, TPaths& p) { MakeSparseFile(p.Dir + "/a.txt", ArchiveMax); },
         PackText::TooLargeForArchive, fileNamed},
        {"a compressed item's file of 2 GiB",
         [](const TTempDir&, TPaths& p) { MakeSparseFile(p.Dir + "/c.bin", ArchiveMax); },
         PackText::TooLargeForArchive,
         [](const TPaths& p) { return p.Dir + NativePath("/c.bin"); }},
        {"a file of 4 GiB and one byte",
         [](const TTempDir&, TPaths& p) {
             MakeSparseFile(p.Dir + "/a.txt", (std::uint64_t(1) << 32) + 1);
         },
         PackText::TooLargeForArchive, fileNamed},
        // Less than 2 GiB, but the archive would grow past it.
        {"a file that takes the archive to 2 GiB",
         [](const TTempDir&, TPaths& p) {
             MakeSparseFile(p.Dir + "/a.txt", ArchiveMax - 4 - ReadFile(p.Archive).size() + 1);
         },
         PackText::TooLargeForArchive, fileNamed},
    };
    for (auto& c : SystemBadInputs())
        cases.push_back(std::move(c));
    for (const auto& c : cases) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (existing ? ", an output there already" : ""));
            TTempDir dir;
            TPaths p{dir / "in.pkg", dir / "files", dir / "out/new.pkg", TDeflater::DefaultLevel};
            const TBytes archive = BuildArchive(Group("", {Stored("a.txt", "alpha"),
                                                           Compressed("c.bin", TextData(9000, 1))}))
                                       .Bytes;
            WriteFile(p.Archive, archive);
            ASSERT_EQ(Unpack(p.Archive, p.Dir), "");
            WriteFile(p.Dir + "/c.bin", TextData(9000, 2));
            std::filesystem::create_directory(PathOf(dir / "out"));
            if (existing)
                WriteFile(p.Out, ToBytes("the old output"));
            c.Arrange(dir, p);
            const bool ownOut = p.Out == dir / "out/new.pkg";
            const Lines outBefore = ListDir(dir / "out");

            TFakeOps ops;
            const TRepackRun run = Repack(ops, p.Archive, p.Dir, p.Out, RealFileSystem(), p.Level);
            ASSERT_TRUE(run.Failure.has_value());
            EXPECT_EQ(run.Failure->Text, c.Error);
            EXPECT_EQ(run.Failure->File, c.Named(p));
            EXPECT_EQ(ReadFile(dir / "in.pkg"), archive);
            EXPECT_EQ(ListDir(dir / "out"), outBefore);
            TEntryInfo outInfo;
            if (ownOut && existing && !stdfs::is_symlink(PathOf(p.Out)) &&
                RealFileSystem().InfoOf(p.Out, outInfo) == 0 &&
                outInfo.Kind == TEntryInfo::TKind::File && outInfo.Links == 1) {
                EXPECT_EQ(Slurp(p.Out), "the old output");
            }
            if (ownOut && !existing && outBefore.empty()) {
                EXPECT_FALSE(Exists(p.Out));
            }
            if (stdfs::file_size(dir / "files/c.bin") < ArchiveMax) { // not the sparse ones
                EXPECT_EQ(ReadFile(dir / "files/c.bin"), TextData(9000, 2));
            }
            EXPECT_TRUE(NoTemporaries(dir / "out"));
            EXPECT_TRUE(NoTemporaries(dir / "files"));
            EXPECT_EQ(run.Tally.Files, 0u);
            EXPECT_EQ(run.Notes, std::vector<TRunNote>{});
        }
    }
}

// A file of the folder that cannot be looked at: the error names that file, not the archive.
TEST(Repack, AFileThatCannotBeLookedAtIsNamed) {
    TTempDir dir;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Group("sub", {Stored("a.txt", "alpha")})})).Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    TFaultyFileSystem fs;
    fs.Fail(TFaultyFileSystem::TCall::InfoAt, EIO);
    TFakeOps ops;
    const TRepackRun run = Repack(ops, dir / "in.pkg", dir / "files", dir / "out.pkg", fs);
    ASSERT_TRUE(run.Failure.has_value());
    EXPECT_EQ(run.Failure->Text, "I/O error 5");
    EXPECT_EQ(run.Failure->File, dir / "files/sub/a.txt");
    EXPECT_FALSE(Exists(dir / "out.pkg"));
}

// A file cut short between its comparison and its copy: the error names that file.
TEST(Repack, AFileCutShortWhilePutBackIsNamed) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a.txt", "alpha")})).Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    WriteFile(dir / "files/a.txt", NoiseData(100000, 1));
    TFaultyFileSystem fs;
    // The archive's copy takes the first system copy, the file's block the second.
    fs.Before(
        TFaultyFileSystem::TCall::CopyRange,
        [&] { std::filesystem::resize_file(PathOf(dir / "files/a.txt"), 1000); }, 1);
    TFakeOps ops;
    const TRepackRun run = Repack(ops, dir / "in.pkg", dir / "files", dir / "out.pkg", fs);
    ASSERT_TRUE(run.Failure.has_value());
    EXPECT_EQ(run.Failure->Text, ErrorText::ReadBeyondEof);
    EXPECT_EQ(run.Failure->File, dir / "files/a.txt");
    EXPECT_FALSE(Exists(dir / "out.pkg"));
    EXPECT_TRUE(NoTemporaries(dir.Path()));
}

// In a folder that takes no new file, an old output that may be written is not rewritten in
// place: a run that fails then would leave it cut or changed. The run fails before anything is
// written, and the old output stays as it was.
TEST(Repack, AnOldOutputInAFolderThatTakesNoNewFileIsKept) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a.txt", "alpha")})).Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    MakeSparseFile(dir / "files/a.txt", ArchiveMax);
    WriteFile(dir / "out.pkg", ToBytes("the old output"));
    TFaultyFileSystem fs;
    fs.Fail(TFaultyFileSystem::TCall::CreateUnnamed, EACCES);
    TFakeOps ops;
    const TRepackRun run = Repack(ops, dir / "in.pkg", dir / "files", dir / "out.pkg", fs);
    ASSERT_TRUE(run.Failure.has_value());
    EXPECT_EQ(Slurp(dir / "out.pkg"), "the old output");
}

// The disk fills during the copy or during a new block: "Disk full", naming the output, which
// is not there (or still holds what it held), written unnamed or under a hidden name alike.
TEST(Repack, AFullDiskLeavesNoOutput) {
    TTempDir dir;
    const TBytes archive = BuildArchive(Group("", {Stored("big.bin", NoiseData(1 << 20, 1)),
                                                   Compressed("c.bin", NoiseData(300000, 2)),
                                                   Stored("s.txt", TextData(400000, 3))}))
                               .Bytes;
    WriteFile(dir / "in.pkg", archive);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    WriteFile(dir / "files/c.bin", NoiseData(300000, 4));
    WriteFile(dir / "files/s.txt", TextData(400000, 5));
    ASSERT_EQ(Repack(dir / "in.pkg", dir / "files", dir / "whole.pkg").Error(), "");
    const TBytes whole = ReadFile(dir / "whole.pkg");
    ASSERT_GT(whole.size(), archive.size() + 700000);
    std::filesystem::create_directory(PathOf(dir / "out"));

    const std::uint64_t rooms[] = {
        0, 1, archive.size() / 2, archive.size() + 100, archive.size() + 400000, whole.size() - 1};
    for (bool hidden : {false, true}) {
        for (bool existing : {false, true}) {
            for (std::uint64_t room : rooms) {
                SCOPED_TRACE(std::string(hidden ? "hidden name" : "unnamed") +
                             (existing ? ", replacing" : "") + ", room " + std::to_string(room));
                if (existing)
                    WriteFile(dir / "out/new.pkg", ToBytes("the old output"));
                TFaultyFileSystem fs;
                if (hidden)
                    fs.Fail(TFaultyFileSystem::TCall::CreateUnnamed, EOPNOTSUPP);
                fs.FillAfter(room);
                TFakeOps ops;
                const TRepackRun run =
                    Repack(ops, dir / "in.pkg", dir / "files", dir / "out/new.pkg", fs);
                ASSERT_TRUE(run.Failure.has_value());
                // Refused before its first byte, the file was not cut short: the system's error.
                EXPECT_EQ(run.Failure->Text, room == 0 ? "I/O error 28" : ErrorText::DiskFull);
                EXPECT_EQ(run.Failure->File, dir / "out/new.pkg");
                EXPECT_EQ(ListDir(dir / "out"), existing ? Lines{"new.pkg"} : Lines{});
                if (existing) {
                    EXPECT_EQ(Slurp(dir / "out/new.pkg"), "the old output");
                }
                std::filesystem::remove(PathOf(dir / "out/new.pkg"));
            }
        }
    }
    // Room for exactly the output is enough.
    TFaultyFileSystem fs;
    fs.FillAfter(whole.size());
    TFakeOps ops;
    ASSERT_EQ(Repack(ops, dir / "in.pkg", dir / "files", dir / "out/new.pkg", fs).Error(), "");
    EXPECT_TRUE(ReadFile(dir / "out/new.pkg") == whole);
}

TEST(Repack, AFailedRewriteOfARecordLeavesNoOutput) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a.txt", "alpha")})).Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    WriteFile(dir / "files/a.txt", ToBytes("changed"));
    TFaultyFileSystem fs;
    fs.Fail(TFaultyFileSystem::TCall::WriteAt, EIO);
    TFakeOps ops;
    const TRepackRun run = Repack(ops, dir / "in.pkg", dir / "files", dir / "out.pkg", fs);
    ASSERT_TRUE(run.Failure.has_value());
    EXPECT_NE(run.Failure->Text, "");
    EXPECT_EQ(run.Failure->File, dir / "out.pkg");
    EXPECT_FALSE(Exists(dir / "out.pkg"));
    EXPECT_TRUE(NoTemporaries(dir.Path()));
}

// A stop asked at any point of the run, finding the files or putting them back: no output, or
// the old one as it was, and nothing told of what was done.
TEST(Repack, AStopAnywhereLeavesNoOutput) {
    TTempDir dir;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored("a.txt", "alpha"),
                                      Group("sub", {Compressed("b.bin", TextData(70000, 1)),
                                                    Stored("c.txt", "gamma")}),
                                      Stored("d.txt", "delta")}))
                  .Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    WriteFile(dir / "files/a.txt", ToBytes("changed a"));
    WriteFile(dir / "files/sub/b.bin", TextData(70000, 2));
    WriteFile(dir / "files/d.txt", ToBytes("changed d"));
    TFakeOps whole;
    ASSERT_EQ(Repack(whole, dir / "in.pkg", dir / "files", dir / "whole.pkg").Error(), "");
    // Every item found, then every file put back, each pumps once.
    ASSERT_GE(whole.Pumps, 5 + 3);

    for (bool existing : {false, true}) {
        for (int at = 1; at <= whole.Pumps; ++at) {
            SCOPED_TRACE("stopped at pump " + std::to_string(at) + (existing ? ", replacing" : ""));
            if (existing)
                WriteFile(dir / "out.pkg", ToBytes("the old output"));
            TFakeOps ops;
            ops.OnPump = [at](TFakeOps& o) {
                if (o.Pumps == at)
                    o.StopFlag = true;
            };
            const TRepackRun run = Repack(ops, dir / "in.pkg", dir / "files", dir / "out.pkg");
            EXPECT_EQ(run.Error(), "");
            EXPECT_TRUE(ops.StopFlag);
            // Nothing was written, so no file is named as put back.
            EXPECT_EQ(ops.Lines, Lines{});
            if (existing) {
                EXPECT_EQ(Slurp(dir / "out.pkg"), "the old output");
            } else {
                EXPECT_FALSE(Exists(dir / "out.pkg"));
            }
            EXPECT_EQ(run.Tally.Files, 0u);
            EXPECT_TRUE(NoTemporaries(dir.Path()));
            std::filesystem::remove(PathOf(dir / "out.pkg"));
        }
    }
}

TEST(Repack, AnExistingOutputIsReplacedWhole) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a.txt", "alpha"),
                                                      Compressed("b.bin", TextData(9000, 1))}))
                                  .Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    WriteFile(dir / "files/a.txt", ToBytes("changed"));
    ASSERT_EQ(Repack(dir / "in.pkg", dir / "files", dir / "fresh.pkg").Error(), "");
    WriteFile(dir / "out.pkg", NoiseData(1 << 20, 2));
    ASSERT_EQ(Repack(dir / "in.pkg", dir / "files", dir / "out.pkg").Error(), "");
    EXPECT_TRUE(ReadFile(dir / "out.pkg") == ReadFile(dir / "fresh.pkg"));
    EXPECT_TRUE(NoTemporaries(dir.Path()));
}

// A missing folder on the way to the output is made, as unpacking makes its destination.
TEST(Repack, TheOutputsMissingFoldersAreMade) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a.txt", "alpha")})).Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    WriteFile(dir / "files/a.txt", ToBytes("changed"));
    ASSERT_EQ(Repack(dir / "in.pkg", dir / "files", dir / "new/deeper/out.pkg").Error(), "");
    ASSERT_EQ(Unpack(dir / "new/deeper/out.pkg", dir / "again"), "");
    EXPECT_EQ(FilesBelow(dir / "again"), FilesBelow(dir / "files"));
}

// The level only changes how small the chunks come out: both unpack to the same content.
TEST(Repack, LevelsZeroAndTwelveGiveTheSameContent) {
    TTempDir dir;
    const TArchive archive =
        BuildArchive(Group("", {Compressed("c.bin", TextData(200000, 1)), Stored("s.txt", "s")}));
    WriteFile(dir / "in.pkg", archive.Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    const std::vector<TChange> change = {{"c.bin", "c.bin", TextData(200000, 2)}};
    WriteFile(dir / "files/c.bin", change[0].Content);
    std::map<int, TBytes> outs;
    for (int level : {0, 12}) {
        SCOPED_TRACE(level);
        const std::string out = dir / ("level" + std::to_string(level) + ".pkg");
        TFakeOps ops;
        ASSERT_EQ(Repack(ops, dir / "in.pkg", dir / "files", out, RealFileSystem(), level).Error(),
                  "");
        outs[level] = ReadFile(out);
        ExpectPatchedCopy(archive, outs[level], change);
        const std::string again = dir / ("again" + std::to_string(level));
        ASSERT_EQ(Unpack(out, again), "");
        EXPECT_EQ(ReadFile(again + "/c.bin"), change[0].Content);
        EXPECT_EQ(ReadFile(again + "/s.txt"), ToBytes("s"));
    }
    // Level 0 stores the chunks: more than the content; level 12 shrinks the text.
    EXPECT_GT(outs[0].size(), archive.Bytes.size() + 200000);
    EXPECT_LT(outs[12].size(), archive.Bytes.size() + 100000);
}

// A new record's words that Dorvane does not read are a sibling's of its kind: a file's those of
// the first file item of the kind it is given (compressed, its group holding both kinds), a new
// group's those of the first group record, its header words those of the group it lies in.
TEST(Repack, ANewRecordTakesItsSiblingsWords) {
    TTempDir dir;
    TArchive archive = BuildArchive(
        Group("", {Stored("a.txt", "alpha"), Compressed("c.bin", TextData(5000, 1)),
                   Group("g", {Stored("in.txt", "in")}), Compressed("d.bin", TextData(10, 2))}));
    Decorate(archive);
    // A second name that repeats the name is repeated for the new record.
    const std::size_t groupRecord = archive.Places.at("g").RecordAt;
    std::copy_n(archive.Bytes.begin() + static_cast<std::ptrdiff_t>(groupRecord + 8), 63,
                archive.Bytes.begin() + static_cast<std::ptrdiff_t>(groupRecord + 71));
    WriteFile(dir / "in.pkg", archive.Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    WriteFile(dir / "files/b.txt", ToBytes("beta"));
    std::filesystem::create_directory(PathOf(dir / "files/h"));
    WriteFile(dir / "files/h/x.txt", ToBytes("ex"));
    TFakeOps ops;
    const TRepackRun run = Repack(ops, dir / "in.pkg", dir / "files", dir / "out.pkg",
                                  RealFileSystem(), TDeflater::DefaultLevel, true);
    ASSERT_EQ(run.Error(), "");
    EXPECT_EQ(run.Notes, std::vector<TRunNote>{});
    const TBytes out = ReadFile(dir / "out.pkg");
    const std::uint32_t root = WordAt(out, 0).value();
    ASSERT_EQ(WordAt(out, root + 4), 6u);
    const auto record = [&](std::size_t index) {
        const auto from = out.begin() + static_cast<std::ptrdiff_t>(root + 12 + index * 158);
        return TBytes(from, from + 158);
    };
    const auto original = [&](const std::string& path) {
        const auto from =
            archive.Bytes.begin() + static_cast<std::ptrdiff_t>(archive.Places.at(path).RecordAt);
        return TBytes(from, from + 158);
    };
    const TBytes file = record(4), group = record(5);
    const TBytes fileSibling = original("c.bin"), groupSibling = original("g");
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 14), std::string("b.txt\0", 6));
    EXPECT_EQ(WordAt(file, RecKind), CompressedKind);
    EXPECT_EQ(WordAt(file, RecSize), 4u);
    for (std::size_t at : {0, 138, 142, 146, 154}) {
        EXPECT_EQ(WordAt(file, at), WordAt(fileSibling, at)) << "file word " << at;
        EXPECT_EQ(WordAt(group, at), WordAt(groupSibling, at)) << "group word " << at;
    }
    EXPECT_EQ(WordAt(group, RecSize), WordAt(groupSibling, RecSize));
    EXPECT_EQ(WordAt(group, RecKind), GroupKind);
    EXPECT_TRUE(std::all_of(file.begin() + 71, file.begin() + 134, [](auto b) { return b == 0; }))
        << "the sibling's second name taken";
    EXPECT_EQ(std::string(group.begin() + 71, group.begin() + 73), std::string("h\0", 2));
    // The new group's header words are the root's.
    const std::uint32_t added = WordAt(group, RecOffset).value();
    EXPECT_EQ(WordAt(out, added), WordAt(archive.Bytes, archive.Places.at("").DataAt));
    EXPECT_EQ(WordAt(out, added + 4), 1u);
    EXPECT_EQ(WordAt(out, added + 8), WordAt(archive.Bytes, archive.Places.at("").DataAt + 8));
    ASSERT_EQ(Unpack(dir / "out.pkg", dir / "again"), "");
    EXPECT_EQ(FilesBelow(dir / "again"), FilesBelow(dir / "files"));
}

// A file that cannot be added is noted and left out; the copy is the archive's.
TEST(Repack, AFileThatCannotBeAddedIsNoted) {
    struct TCase {
        const char* Name;
        std::function<TEntry()> Root;
        std::string Path; // the file written, below the folder
        std::string Note;
    };
    const TCase cases[] = {
        {"a file where the archive has a group",
         [] {
             return Group("", {Group("g", {}), Stored("a.txt", "a")});
         },
         "g", PackText::NameClash},
        {"its folder a group reached by two paths",
         [] {
             TEntry root = Group("", {Group("a", {Stored("f.txt", "shared")}), Group("b", {})});
             root.Children[1].Offset =
                 static_cast<std::uint32_t>(BuildArchive(root).Places.at("a").DataAt);
             return root;
         },
         "a/new.txt", PackText::FolderShared},
        {"the root's position read as an item's data",
         [] {
             TEntry root = Group("", {Stored("x", TextData(10, 1))});
             root.Children[0].Offset = 0;
             return root;
         },
         "new.txt", PackText::GroupLinkOverlap},
        {"data past the archive's end",
         [] {
             TEntry cut = Stored("cut.bin", TextData(50, 1));
             cut.Size = 5000;
             return Group("", {cut});
         },
         "new.txt", PackText::DataPastEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const TArchive archive = BuildArchive(c.Root());
        WriteFile(dir / "in.pkg", archive.Bytes);
        Unpack(dir / "in.pkg", dir / "files");
        std::filesystem::remove_all(PathOf(dir / ("files/" + c.Path)));
        std::filesystem::create_directories(PathOf(dir / ("files/" + c.Path)).parent_path());
        WriteFile(dir / ("files/" + c.Path), ToBytes("new"));
        TFakeOps ops;
        const TRepackRun run = Repack(ops, dir / "in.pkg", dir / "files", dir / "out.pkg",
                                      RealFileSystem(), TDeflater::DefaultLevel, true);
        ASSERT_EQ(run.Error(), "");
        EXPECT_EQ(run.Notes, (std::vector<TRunNote>{{dir / ("files/" + c.Path), c.Note}}));
        EXPECT_EQ(run.Tally.Files, 0u);
        EXPECT_TRUE(ReadFile(dir / "out.pkg") == archive.Bytes) << "not a copy";
    }
}

} // namespace
