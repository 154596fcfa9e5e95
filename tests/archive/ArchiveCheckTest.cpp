// Testing archives and ZL files: what unpacking would find damaged, found without writing.
#include "archive/ArchiveCheck.h"
#include "archive/ContentPass.h"

#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "tests/support/RunHelpers.h"

#include <gtest/gtest.h>
#include <map>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// The paths unpacking logs "BAD" for, below `out`, as archive paths.
Lines BadPathsOfUnpacking(const TArchiveRun& run, const std::string& out) {
    Lines bad;
    for (const std::string& line : run.Lines)
        if (line.starts_with("BAD : "))
            bad.push_back(line.substr(6 + out.size() + 1));
    return bad;
}

struct TCheckCase {
    const char* Name;
    TEntry Root;
    std::size_t DropTail; // bytes of the archive left out at its end
    Lines Bad;            // the damaged files' paths, in walk order
};

// Each archive tested reports exactly the files unpacking it would log "BAD" for, in the same
// order, and ends with the same error; nothing is written.
TEST(ArchiveCheck, FindsWhatUnpackingFindsDamagedAndWritesNothing) {
    const TBytes text = TextData(3 * ChunkBytes + 100, 3);
    const TCheckCase cases[] = {
        {"whole, every kind",
         Group("", {Stored("a.txt", "alpha"), Group("sub", {Compressed("b", text)}),
                    OtherKind("odd", 9), Stored("../x", "up"), Compressed("empty", {})}),
         0,
         {}},
        {"a compressed item's middle chunk",
         Group("", {Stored("a", "alpha"), Group("sub", {WithDamagedChunk("b", text, 1)}),
                    Stored("c", "gamma")}),
         0,
         {"sub/b"}},
        {"two damaged, in walk order",
         Group("", {WithDamagedChunk("first", text, 0), Stored("fine", "x"),
                    Group("g", {WithDamagedChunk("second", text, 3)})}),
         0,
         {"first", "g/second"}},
        {"a stored item the archive's end cuts short",
         Group("", {Stored("a", "alpha"), Stored("last", TextData(5000))}),
         10,
         {"last"}},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TBytes bytes = BuildArchive(c.Root).Bytes;
        bytes.resize(bytes.size() - c.DropTail);
        WriteFile(dir / "in.pkg", bytes);

        TFakeOps ops;
        TRunTally tally;
        const std::string error = ErrorOf([&] { TestArchive(dir / "in.pkg", ops, tally); });
        Lines bad;
        for (const std::string& line : ops.Lines) {
            ASSERT_TRUE(line.starts_with("BAD : ")) << line;
            bad.push_back(line.substr(6));
        }
        EXPECT_EQ(bad, c.Bad);
        EXPECT_EQ(error, c.Bad.empty() ? "" : "Incomplete files: " + std::to_string(c.Bad.size()));
        EXPECT_EQ(ListDir(dir.Path()), Lines{"in.pkg"});

        TFakeOps unpacking;
        const TArchiveRun run = RunArchive(dir, bytes, unpacking);
        Lines written; // as unpacking names them, with the system's separators
        for (const std::string& path : c.Bad)
            written.push_back(NativePath(path));
        EXPECT_EQ(BadPathsOfUnpacking(run, dir / "out"), written);
        EXPECT_EQ(run.Error.value_or(""), error);
        // Every file read is counted, damaged or not, as unpacking counts what it writes.
        EXPECT_EQ(tally.Files, run.Tally.Files);
        EXPECT_EQ(tally.Bytes, run.Tally.Bytes);
    }
}

// Addresses follow the box; the label goes before each path; a size unpacking would stop at
// ("I/O error 22") makes that one item damaged and the rest are still tested.
TEST(ArchiveCheck, LinesCarryAddressAndLabelAndAnItemThatWouldEndARunIsOneDamaged) {
    TTempDir dir;
    TEntry huge = Compressed("huge", TextData(100));
    huge.Size = 0x80000000u;
    const TArchive archive =
        BuildArchive(Group("", {huge, Group("sub", {WithDamagedChunk("b", TextData(70000), 1)})}));
    WriteFile(dir / "in.pkg", archive.Bytes);
    TFakeOps ops;
    TRunTally tally;
    ops.Addr = true;
    const std::string error = ErrorOf([&] { TestArchive(dir / "in.pkg", ops, tally, "in.pkg: "); });
    EXPECT_EQ(error, "Incomplete files: 2");
    EXPECT_EQ(ops.Lines, (Lines{ExpectedLine("BAD ", true, archive.Places.at("huge").DataAt + 4,
                                             "in.pkg: huge"),
                                ExpectedLine("BAD ", true, archive.Places.at("sub/b").DataAt + 4,
                                             "in.pkg: sub/b")}));
}

// The catalogue's own faults end a test as they end a listing; a stop ends it quietly.
TEST(ArchiveCheck, CatalogueErrorsEndItAndAStopEndsItQuietly) {
    TTempDir dir;
    TEntry bad = Group("sub", {Stored("x", "x")});
    bad.Offset = 0x7FFFFFF0u; // a group header far past the end
    TRunTally tally;
    WriteFile(dir / "bad.pkg",
              BuildArchive(Group("", {WithDamagedChunk("a", TextData(70000), 0), bad})).Bytes);
    TFakeOps ops;
    const std::string error = ErrorOf([&] { TestArchive(dir / "bad.pkg", ops, tally); });
    EXPECT_NE(error, "");
    EXPECT_NE(error, "Incomplete files: 1");
    // What was read before the fault is still tested and told.
    EXPECT_EQ(ops.Lines, Lines{"BAD : a"});
    EXPECT_EQ(ErrorOf([&] { TestArchive(dir / "missing.pkg", ops, tally); }), "File not found");

    std::vector<TEntry> items;
    for (int i = 0; i < 50; ++i)
        items.push_back(WithDamagedChunk("item" + std::to_string(i), TextData(70000), 0));
    WriteFile(dir / "many.pkg", BuildArchive(Group("", items)).Bytes);
    TFakeOps stopping;
    stopping.OnPump = [](TFakeOps& o) { o.StopFlag = o.Lines.size() >= 3; };
    EXPECT_EQ(ErrorOf([&] { TestArchive(dir / "many.pkg", stopping, tally); }), "");
    EXPECT_EQ(stopping.Lines.size(), 3u);
}

// Many items read at once come back in their order, each with its own finding and sum, however
// the threads share them out; an item that fails does not stand in the others' way.
TEST(ContentPass, HandsEachItemsFindingBackInOrder) {
    TTempDir dir;
    std::vector<TEntry> entries;
    std::map<std::string, TBytes> content;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "f" + std::to_string(i);
        const TBytes data = TextData(static_cast<std::size_t>(i * 997 % 150000), unsigned(i));
        content[name] = data;
        if (i % 37 == 5)
            entries.push_back(WithDamagedChunk(name, TextData(70000), 0));
        else
            entries.push_back(i % 2 ? Stored(name, data) : Compressed(name, data));
    }
    const TArchive archive = BuildArchive(Group("", entries), TDataOrder::Scattered);
    WriteFile(dir / "in.pkg", archive.Bytes);
    std::vector<TContentItem> items;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "f" + std::to_string(i);
        const TItemAt at{dir / "in.pkg", std::uint32_t(archive.Places.at(name).DataAt),
                         i % 37 == 5 ? 70000u : std::uint32_t(content[name].size())};
        items.push_back(
            {at.Offset, at.Size,
             i % 2 && i % 37 != 5 ? TItemKindClass::Stored : TItemKindClass::Compressed});
    }
    TInputFile in(dir / "in.pkg");
    TContentPass pass(in, true);
    std::size_t next = 0;
    pass.Read(items, [&](std::size_t i, const TItemContent& found) {
        ASSERT_EQ(i, next++);
        const bool damaged = i % 37 == 5;
        EXPECT_EQ(found.Damaged, damaged) << i;
        if (damaged) {
            EXPECT_EQ(found.Error, ErrorText::DamagedData);
            EXPECT_FALSE(found.Sum.has_value());
            return;
        }
        TSha256 sum;
        sum.Add(content["f" + std::to_string(i)]);
        ASSERT_TRUE(found.Sum.has_value()) << i;
        EXPECT_EQ(HexText(*found.Sum), HexText(sum.Finish())) << i;
    });
    EXPECT_EQ(next, items.size());

    // A caller that gives up part way gets nothing more, and the threads are done with the rest:
    // the pass reads the next items whole.
    std::size_t told = 0;
    EXPECT_THROW(pass.Read(items,
                           [&](std::size_t i, const TItemContent&) {
                               ++told;
                               if (i == 10)
                                   throw RunError("given up");
                           }),
                 RunError);
    EXPECT_EQ(told, 11u);
    std::size_t again = 0;
    pass.Read(std::span(items).subspan(1, 3), [&](std::size_t i, const TItemContent& found) {
        EXPECT_EQ(i, again++);
        EXPECT_FALSE(found.Damaged);
        ASSERT_TRUE(found.Sum.has_value());
        EXPECT_EQ(HexText(*found.Sum), HexText([&] {
                      TSha256 sum;
                      sum.Add(content["f" + std::to_string(i + 1)]);
                      return sum.Finish();
                  }()));
    });
    EXPECT_EQ(again, 3u);
}

// A ZL file is tested by inflating it whole; one that cannot be is BAD with unpacking's error.
TEST(ArchiveCheck, ZlFilesAreTestedAsTheyAreUnpacked) {
    TTempDir dir;
    TBytes cut = Zl02(TextData(5000));
    cut.resize(cut.size() / 2);
    struct {
        const char* Name;
        TBytes Bytes;
        std::string Error;
    } const cases[] = {
        {"zl02", Zl02(TextData(300000)), ""},
        {"zl01", Zl01(TextData(5000)), ""},
        {"cut", cut, ErrorText::DamagedData},
        {"other", ToBytes("PK not a ZL file at all"), ErrorText::NotZl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(dir / c.Name, c.Bytes);
        TFakeOps ops;
        EXPECT_EQ(ErrorOf([&] { TestZl(dir / c.Name, ops); }), c.Error);
        EXPECT_EQ(ops.Lines, c.Error.empty() ? Lines{} : Lines{"BAD : " + (dir / c.Name)});
    }
    TFakeOps ops;
    EXPECT_EQ(ErrorOf([&] { TestZl(dir / "missing", ops); }), "File not found");
    EXPECT_EQ(ops.Lines, Lines{}); // a file that is not there is not a damaged one
    EXPECT_EQ(ListDir(dir.Path()), (Lines{"cut", "other", "zl01", "zl02"}));
}

} // namespace
