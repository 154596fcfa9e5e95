// Compressed items unpacked and copied raw: chunks, short and cut items, progress.
#include "tests/support/RunHelpers.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

using Positions = std::vector<std::uint32_t>;

// 0 at the start, the running total after each full chunk and at the end, 0 again after it.
Positions ProgressOf(std::size_t size) {
    Positions expected{0};
    for (std::size_t done = ChunkBytes; done < size; done += ChunkBytes)
        expected.push_back(std::uint32_t(done));
    expected.push_back(std::uint32_t(size));
    expected.push_back(0);
    return expected;
}

TEST(CompressedItems, RoundTripsAndProgressFollowsEachChunk) {
    const std::size_t sizes[] = {
        1, 100, ChunkBytes - 1, ChunkBytes, ChunkBytes + 1, 3 * ChunkBytes, 200000};
    for (std::size_t size : sizes) {
        for (bool noise : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (noise ? " bytes of noise" : " bytes of text"));
            TTempDir dir;
            TFakeOps ops;
            TBytes data = noise ? NoiseData(size, 3) : TextData(size, 3);
            auto archive = BuildArchive(Group("", {Compressed("item.bin", data)}));
            const auto run = RunArchive(dir, archive.Bytes, ops);
            ASSERT_EQ(run.Error, std::nullopt);
            EXPECT_EQ(ReadFile(dir / "out/item.bin"), data);
            EXPECT_EQ(run.Lines.back(), "ZL02: " + (dir / "out/item.bin"));
            EXPECT_EQ(ops.ProgressMax, Positions{std::uint32_t(size)});
            EXPECT_EQ(ops.ProgressPos, ProgressOf(size));
        }
    }
}

TEST(CompressedItems, UnevenChunksComeOutAsOneAfterAnother) {
    // Chunks need not be full: each one's room depends on what those before it yielded.
    const TBytes data = TextData(40 * ChunkBytes, 8);
    std::vector<TBytes> chunks;
    Positions positions{0};
    std::size_t at = 0;
    for (std::size_t i = 0; at < data.size(); ++i) {
        std::size_t n = std::min<std::size_t>(i % 3 == 0 ? 30000 : ChunkBytes, data.size() - at);
        chunks.push_back(Zl02(TBytes(data.begin() + long(at), data.begin() + long(at + n))));
        at += n;
        positions.push_back(std::uint32_t(at));
    }
    positions.push_back(0);
    TTempDir dir;
    TFakeOps ops;
    TEntry item = Compressed("item", data);
    item.ChunkList = chunks;
    ASSERT_EQ(RunArchive(dir, BuildArchive(Group("", {item})).Bytes, ops).Error, std::nullopt);
    EXPECT_EQ(ReadFile(dir / "out/item"), data);
    EXPECT_EQ(ops.ProgressPos, positions);
}

// An item's chunk stream followed by a chunk length no reader may take: whether chunks are read
// one by one or ahead, one past what the item needs, or after a chunk that ends the loop, must
// never be read or reported; one the loop reaches must be.
struct TStreamEndCase {
    const char* Name;
    TBytes Data;   // the item's content, which gives its size
    TBytes Stream; // the chunk stream as stored
    std::optional<std::string> Error;
    std::optional<TBytes> Content;     // the file, where the case fixes it
    std::optional<Positions> Progress; // the progress positions, where the case fixes them
};

TEST(CompressedItems, LengthOutOfRangeAfterTheLoopEndsIsNeverReported) {
    const TBytes data = TextData(5 * ChunkBytes, 5);
    const auto chunks = Chunks(data);
    auto damaged = chunks;
    damaged[0][20] ^= 0xFF;
    const TBytes oneChunk = TextData(ChunkBytes);
    auto then = [](TBytes stream, std::uint32_t length) {
        AppendWord(stream, length);
        return stream;
    };
    const TStreamEndCase cases[] = {
        {"after the last needed chunk", data, then(ChunkStream(chunks), 0x90000000), std::nullopt,
         data, ProgressOf(data.size())},
        {"after a chunk that yields nothing", data, then(ChunkStream({damaged[0]}), 0x90000000),
         "Incomplete files: 1", TBytes(data.size(), 0), std::nullopt},
        // The chunks before it were taken, in order, before the error.
        {"reached by the loop", data, then(ChunkStream({chunks[0], chunks[1]}), 0x90000000),
         "I/O error 22", std::nullopt, Positions{0, ChunkBytes, 2 * ChunkBytes}},
        // Exactly one full chunk: the loop ends with it, at the item's size.
        {"after one full chunk", oneChunk, then(ChunkStream(Chunks(oneChunk)), 0xFFFFFFFF),
         std::nullopt, oneChunk, Positions{0, ChunkBytes, 0}},
        {"as the whole stream of a size 0 item",
         {},
         then({}, 0xFFFFFFFF),
         std::nullopt,
         TBytes{},
         Positions{0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        TEntry item = Compressed("item", c.Data);
        item.Block = c.Stream;
        const auto run = RunArchive(dir, BuildArchive(Group("", {item})).Bytes, ops);
        EXPECT_EQ(run.Error, c.Error);
        if (!c.Error) {
            EXPECT_EQ(run.Lines, (Lines{"GRP : " + (dir / "out"), "ZL02: " + (dir / "out/item")}));
        }
        if (c.Content) {
            EXPECT_EQ(ReadFile(dir / "out/item"), *c.Content);
        }
        if (c.Progress) {
            EXPECT_EQ(ops.ProgressPos, *c.Progress);
        }
    }
}

// An item whose chunks go wrong: the file is still written at its full size, the missing part
// zeros, a "BAD " line follows its line, and the walk goes on to the next item.
struct TShortCase {
    const char* Name;
    std::function<TEntry()> Make;
    std::size_t GoodBytes; // how much of TextData(200000) comes out before the zeros
};

TEST(CompressedItems, ShortItemsArePaddedReportedAndTheWalkGoesOn) {
    const TBytes data = TextData(200000, 9);
    auto chunks = [&] { return Chunks(data); };
    const std::vector<TShortCase> cases = {
        {"damaged middle chunk",
         [&] {
             auto c = chunks();
             c[1][c[1].size() / 2] ^= 0x55;
             TEntry e = Compressed("item", data);
             e.ChunkList = c;
             return e;
         },
         ChunkBytes},
        {"empty chunk",
         [&] {
             auto c = chunks();
             c[2].clear();
             TEntry e = Compressed("item", data);
             e.ChunkList = c;
             return e;
         },
         2 * ChunkBytes},
        {"chunk that would pass the size",
         [&] {
             TEntry e = Compressed("item", data);
             e.Size = ChunkBytes + 1000; // the second chunk holds 64 KiB, the room is 1000
             return e;
         },
         ChunkBytes},
        {"wrong declared length",
         [&] {
             auto c = chunks();
             PutWord(c[0], 4, ChunkBytes - 1);
             TEntry e = Compressed("item", data);
             e.ChunkList = c;
             return e;
         },
         0},
        {"signature of another kind",
         [&] {
             auto c = chunks();
             c[0][3] = '1';
             TEntry e = Compressed("item", data);
             e.ChunkList = c;
             return e;
         },
         0},
    };
    for (const auto& c : cases) {
        // Both lines of the item carry its address, the position of its data plus four.
        for (bool shown : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (shown ? ", addresses shown" : ""));
            TTempDir dir;
            TFakeOps ops;
            ops.Addr = shown;
            TEntry item = c.Make();
            const std::size_t size = item.Size.value_or(std::uint32_t(data.size()));
            auto archive = BuildArchive(Group("", {item, Stored("after", "still here")}));
            const auto run = RunArchive(dir, archive.Bytes, ops);
            EXPECT_EQ(run.Error, "Incomplete files: 1");
            TBytes expected(data.begin(), data.begin() + static_cast<long>(c.GoodBytes));
            expected.resize(size, 0);
            EXPECT_EQ(ReadFile(dir / "out/item"), expected);
            EXPECT_EQ(Slurp(dir / "out/after"), "still here");
            const std::string out = dir / "out";
            auto line = [&](const std::string& tag, const std::string& name) {
                const auto at = static_cast<std::uint32_t>(archive.Places.at(name).DataAt);
                return ExpectedLine(tag, shown, at + 4,
                                    name.empty() ? out : out + NativePath("/" + name));
            };
            EXPECT_EQ(run.Lines, (Lines{line("GRP ", ""), line("ZL02", "item"),
                                        line("BAD ", "item"), line("FILE", "after")}));
            EXPECT_EQ(ops.ProgressPos.back(), 0u);
        }
    }
}

TEST(CompressedItems, ArchiveCutInsideTheChunkStream) {
    const TBytes data = TextData(150000, 4);
    auto full = BuildArchive(Group("", {Compressed("item", data)}));
    const std::size_t streamAt = full.Places["item"].DataAt + 4;
    const std::size_t chunk1 = Chunks(data)[0].size();
    const std::pair<const char*, std::size_t> cuts[] = {
        {"inside chunk 1", streamAt + 10},
        {"inside the second length word", streamAt + 4 + chunk1 + 2},
        {"just after chunk 2's length", streamAt + 8 + chunk1},
    };
    for (const auto& [name, keep] : cuts) {
        SCOPED_TRACE(name);
        TTempDir dir;
        TBytes cut(full.Bytes.begin(), full.Bytes.begin() + static_cast<long>(keep));
        EXPECT_EQ(RunArchive(dir, cut).Error, "Incomplete files: 1");
        TBytes got = ReadFile(dir / "out/item");
        ASSERT_EQ(got.size(), data.size());
        const std::size_t good = keep > streamAt + 4 + chunk1 ? ChunkBytes : 0;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(good), data.begin()));
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(good), got.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

// Values past what the formats allow, in a stored or compressed item: each ends the run before
// the item's file is made, and a file already at its name stays as it was.
struct TOutOfModelCase {
    const char* Id;
    std::function<TEntry()> Make; // the item, named "item"
    bool Raw;
    const char* Error;
};

void PrintTo(const TOutOfModelCase& c, std::ostream* os) {
    *os << c.Id;
}

TEntry CompressedWith(const std::function<void(TEntry&)>& set) {
    TEntry e = Compressed("item", TextData(1000));
    set(e);
    return e;
}

TEntry ChunkLength2G() {
    return CompressedWith([](TEntry& e) {
        TBytes b;
        AppendWord(b, 0x80000000);
        e.Block = b;
    });
}

const TOutOfModelCase OutOfModelCases[] = {
    {"StoredSizeOf2G",
     [] {
         TEntry e = Stored("item", "x");
         e.Size = 0x80000000;
         return e;
     },
     false, "I/O error 22"},
    {"SizeOf2GDecompressing", [] { return CompressedWith([](TEntry& e) { e.Size = 0x80000000; }); },
     false, "Range check error"},
    {"SizeOf2GRaw", [] { return CompressedWith([](TEntry& e) { e.Size = 0x80000000; }); }, true,
     "I/O error 22"},
    {"ChunkLengthOf2G", ChunkLength2G, false, "I/O error 22"},
    {"ChunkLengthOf2GRaw", ChunkLength2G, true, "I/O error 22"},
    {"OffsetPlus4Overflows",
     [] { return CompressedWith([](TEntry& e) { e.Offset = 0xFFFFFFFD; }); }, false,
     "Integer overflow"},
    {"OffsetPlus8OverflowsRaw",
     [] { return CompressedWith([](TEntry& e) { e.Offset = 0xFFFFFFF9; }); }, true,
     "Integer overflow"},
    {"OffsetPlus4Of2G", [] { return CompressedWith([](TEntry& e) { e.Offset = 0x7FFFFFFC; }); },
     false, "I/O error 22"},
};

class OutOfModelItemValues : public testing::TestWithParam<TOutOfModelCase> {
protected:
    TArchiveRun Run(const TTempDir& dir) const {
        TFakeOps ops;
        ops.Raw = GetParam().Raw;
        return RunArchive(dir, BuildArchive(Group("", {GetParam().Make()})).Bytes, ops);
    }
};

TEST_P(OutOfModelItemValues, EndTheRunBeforeTheFileIsMade) {
    TTempDir dir;
    EXPECT_EQ(Run(dir).Error, GetParam().Error);
    EXPECT_FALSE(Exists(dir / "out/item"));
}

TEST_P(OutOfModelItemValues, EndTheRunKeepingTheFileItWasToReplace) {
    TTempDir dir;
    std::filesystem::create_directory(PathOf(dir / "out"));
    WriteFile(dir / "out/item", ToBytes("precious"));
    EXPECT_EQ(Run(dir).Error, GetParam().Error);
    EXPECT_EQ(Slurp(dir / "out/item"), "precious");
    EXPECT_EQ(ListDir(dir / "out"), Lines{"item"});
}

INSTANTIATE_TEST_SUITE_P(Rows, OutOfModelItemValues, testing::ValuesIn(OutOfModelCases),
                         [](const testing::TestParamInfo<TOutOfModelCase>& info) {
                             return std::string(info.param.Id);
                         });

TEST(CompressedItems, RawCopyTakesTheChunksTheItemNeeds) {
    const TBytes one = TextData(5000, 1);
    // Each stream is followed by a chunk past the item's need: the copy ends before it.
    auto withChunkPast = [](const TBytes& content, std::size_t& needed) {
        TBytes stream = ChunkStream(Chunks(content));
        needed = stream.size();
        AppendWord(stream, 12);
        stream.insert(stream.end(), 12, 0xAB);
        return stream;
    };
    std::size_t manyNeeded = 0, exactNeeded = 0;
    TEntry manyItem = Compressed("many", TextData(3 * ChunkBytes + 5, 2));
    const TBytes manyStream = withChunkPast(manyItem.Data, manyNeeded);
    manyItem.Block = manyStream;
    // An exact multiple of the chunk size needs no chunk after its last full one.
    TEntry exactItem = Compressed("exact", TextData(2 * ChunkBytes, 3));
    const TBytes exactStream = withChunkPast(exactItem.Data, exactNeeded);
    exactItem.Block = exactStream;
    const auto archive = BuildArchive(Group("", {Compressed("one.dat", one), manyItem, exactItem}));
    // A raw item's line carries the same address as a decompressed one's.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "addresses shown" : "addresses hidden");
        TTempDir dir;
        TFakeOps ops;
        ops.Raw = true;
        ops.Addr = shown;
        const auto run = RunArchive(dir, archive.Bytes, ops);
        ASSERT_EQ(run.Error, std::nullopt);

        EXPECT_EQ(ReadFile(dir / "out/one.dat"), Zl02(one)); // a one-chunk raw file is a ZL file
        EXPECT_EQ(ReadFile(dir / "out/many"),
                  TBytes(manyStream.begin() + 4, manyStream.begin() + long(manyNeeded)));
        EXPECT_EQ(ReadFile(dir / "out/exact"),
                  TBytes(exactStream.begin() + 4, exactStream.begin() + long(exactNeeded)));
        EXPECT_TRUE(ops.ProgressMax.empty());
        EXPECT_TRUE(ops.ProgressPos.empty());
        auto at = [&](const std::string& name) {
            return static_cast<std::uint32_t>(archive.Places.at(name).DataAt) + 4;
        };
        EXPECT_EQ(run.Lines, (Lines{ExpectedLine("GRP ", shown, at(""), dir / "out"),
                                    ExpectedLine("ZL02", shown, at("one.dat"), dir / "out/one.dat"),
                                    ExpectedLine("ZL02", shown, at("many"), dir / "out/many"),
                                    ExpectedLine("ZL02", shown, at("exact"), dir / "out/exact")}));

        // And unpacks again as a single file.
        TFakeOps zlOps;
        ASSERT_EQ(RunZlFile(zlOps, dir / "out/one.dat", dir / "again"), std::nullopt);
        EXPECT_EQ(ReadFile(dir / "again/one.dat"), one);
    }
}

TEST(CompressedItems, RawCopyCutByTheArchiveEndKeepsWhatExists) {
    TTempDir dir;
    TFakeOps ops;
    ops.Raw = true;
    const TBytes data = TextData(2 * ChunkBytes, 2);
    auto archive = BuildArchive(Group("", {Compressed("item", data)}));
    const std::size_t dataAt = archive.Places["item"].DataAt + 8;
    archive.Bytes.resize(archive.Bytes.size() - 10);
    EXPECT_EQ(RunArchive(dir, archive.Bytes, ops).Error, "Incomplete files: 1");
    EXPECT_EQ(ReadFile(dir / "out/item"),
              TBytes(archive.Bytes.begin() + long(dataAt), archive.Bytes.end()));
}

TEST(CompressedItems, RawChoiceIsMadeAfreshForEveryItem) {
    TTempDir dir;
    TFakeOps ops;
    ops.Raw = true;
    int pumps = 0;
    ops.OnPump = [&](TFakeOps& o) { o.Raw = ++pumps < 2; }; // off from the third item on
    const TBytes data = TextData(3000);
    auto archive = BuildArchive(
        Group("", {Compressed("1", data), Compressed("2", data), Compressed("3", data)}));
    ASSERT_EQ(RunArchive(dir, archive.Bytes, ops).Error, std::nullopt);
    EXPECT_EQ(ReadFile(dir / "out/1"), Zl02(data));
    EXPECT_EQ(ReadFile(dir / "out/2"), Zl02(data));
    EXPECT_EQ(ReadFile(dir / "out/3"), data);
}

} // namespace
