#include "tests/support/RunHelpers.h"

#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

using Lines = std::vector<std::string>;

TEST(CompressedItems, RoundTripsAndProgressFollowsEachChunk) {
    const std::size_t sizes[] = {
        1, 100, ChunkBytes - 1, ChunkBytes, ChunkBytes + 1, 3 * ChunkBytes, 200000};
    for (std::size_t size : sizes) {
        for (bool noise : {false, true}) {
            TTempDir dir;
            TFakeOps ops;
            TBytes data = noise ? NoiseData(size, 3) : TextData(size, 3);
            auto archive = BuildArchive(Group("", {Compressed("item.bin", data)}));
            ASSERT_EQ(RunArchive(dir, archive.Bytes, ops).Error, std::nullopt) << size;
            EXPECT_EQ(ReadFile(dir / "out/item.bin"), data) << size;
            EXPECT_EQ(ops.Lines.back(), "ZL02: " + (dir / "out/item.bin"));
            EXPECT_EQ(ops.ProgressMax, std::vector<std::uint32_t>{std::uint32_t(size)});
            // 0 at the start, the running total after each chunk, 0 at the end.
            std::vector<std::uint32_t> expected{0};
            for (std::size_t done = ChunkBytes; done < size; done += ChunkBytes)
                expected.push_back(std::uint32_t(done));
            expected.push_back(std::uint32_t(size));
            expected.push_back(0);
            EXPECT_EQ(ops.ProgressPos, expected) << size;
        }
    }
}

TEST(CompressedItems, UnevenChunksComeOutAsOneAfterAnother) {
    // Chunks need not be full: each one's room depends on what those before it yielded.
    const TBytes data = TextData(40 * ChunkBytes, 8);
    std::vector<TBytes> chunks;
    std::vector<std::uint32_t> positions{0};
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

TEST(CompressedItems, LengthOutOfRangeAfterTheLoopEndsIsNeverReported) {
    // Whether chunks are read one by one or ahead, a bad length past what the item needs, or
    // after a chunk that ends the loop, must not be reported; one the loop reaches must be.
    const TBytes data = TextData(5 * ChunkBytes, 5);
    auto chunks = Chunks(data);
    auto damaged = chunks;
    damaged[0][20] ^= 0xFF;
    const std::tuple<const char*, TBytes, std::optional<std::string>> cases[] = {
        {"after the last needed chunk",
         [&] {
             auto s = ChunkStream(chunks);
             AppendWord(s, 0x90000000);
             return s;
         }(),
         std::nullopt},
        {"after a chunk that yields nothing",
         [&] {
             auto s = ChunkStream({damaged[0]});
             AppendWord(s, 0x90000000);
             return s;
         }(),
         "Incomplete files: 1"},
        {"reached by the loop",
         [&] {
             auto s = ChunkStream({chunks[0], chunks[1]});
             AppendWord(s, 0x90000000);
             return s;
         }(),
         "I/O error 22"},
    };
    for (const auto& [name, stream, error] : cases) {
        TTempDir dir;
        TFakeOps ops;
        TEntry item = Compressed("item", data);
        item.Block = stream;
        EXPECT_EQ(RunArchive(dir, BuildArchive(Group("", {item})).Bytes, ops).Error, error) << name;
        if (error == "I/O error 22") {
            // The chunks before it were taken, in order, before the error.
            EXPECT_EQ(ops.ProgressPos, (std::vector<std::uint32_t>{0, ChunkBytes, 2 * ChunkBytes}))
                << name;
        }
    }
}

TEST(CompressedItems, SizeZeroReadsNoChunk) {
    TTempDir dir;
    TFakeOps ops;
    TEntry empty = Compressed("empty", {});
    empty.Block = TBytes{0xFF, 0xFF, 0xFF, 0xFF}; // a chunk length no reader may look at
    ASSERT_EQ(RunArchive(dir, BuildArchive(Group("", {empty})).Bytes, ops).Error, std::nullopt);
    EXPECT_EQ(Slurp(dir / "out/empty"), "");
    EXPECT_EQ(ops.ProgressPos, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(ops.Lines.back(), "ZL02: " + (dir / "out/empty"));
}

TEST(CompressedItems, BytesAfterTheLastNeededChunkAreNotRead) {
    TTempDir dir;
    TFakeOps ops;
    TBytes data = TextData(ChunkBytes);
    TEntry item = Compressed("item", data);
    auto stream = ChunkStream(Chunks(data));
    AppendWord(stream, 0xFFFFFFFF); // would fail as a length if it were read
    item.Block = stream;
    ASSERT_EQ(RunArchive(dir, BuildArchive(Group("", {item})).Bytes, ops).Error, std::nullopt);
    EXPECT_EQ(ReadFile(dir / "out/item"), data);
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
        TTempDir dir;
        TFakeOps ops;
        TEntry item = c.Make();
        const std::size_t size = item.Size.value_or(std::uint32_t(data.size()));
        auto archive = BuildArchive(Group("", {item, Stored("after", "still here")}));
        EXPECT_EQ(RunArchive(dir, archive.Bytes, ops).Error, "Incomplete files: 1") << c.Name;
        TBytes expected(data.begin(), data.begin() + static_cast<long>(c.GoodBytes));
        expected.resize(size, 0);
        EXPECT_EQ(ReadFile(dir / "out/item"), expected) << c.Name;
        EXPECT_EQ(Slurp(dir / "out/after"), "still here") << c.Name;
        const std::string out = dir / "out";
        EXPECT_EQ(ops.Lines, (Lines{"GRP : " + out, "ZL02: " + out + "/item",
                                    "BAD : " + out + "/item", "FILE: " + out + "/after"}))
            << c.Name;
        EXPECT_EQ(ops.ProgressPos.back(), 0u) << c.Name;
    }
}

TEST(CompressedItems, ArchiveCutInsideTheChunkStream) {
    const TBytes data = TextData(150000, 4);
    auto full = BuildArchive(Group("", {Compressed("item", data)}));
    const std::size_t streamAt = full.Places["item"].DataAt + 4;
    const std::size_t chunk1 = Chunks(data)[0].size();
    // Cut inside chunk 1, inside the second length word, and just after chunk 2's length.
    for (std::size_t keep : {streamAt + 10, streamAt + 4 + chunk1 + 2, streamAt + 8 + chunk1}) {
        TTempDir dir;
        TFakeOps ops;
        TBytes cut(full.Bytes.begin(), full.Bytes.begin() + static_cast<long>(keep));
        EXPECT_EQ(RunArchive(dir, cut, ops).Error, "Incomplete files: 1") << keep;
        TBytes got = ReadFile(dir / "out/item");
        ASSERT_EQ(got.size(), data.size());
        const std::size_t good = keep > streamAt + 4 + chunk1 ? ChunkBytes : 0;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(good), data.begin()));
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(good), got.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(CompressedItems, OutOfModelValuesEndTheRun) {
    struct TCase {
        const char* Name;
        std::function<void(TEntry&)> Set;
        bool Raw;
        const char* Error;
    };
    const TCase cases[] = {
        {"size of 2^31, decompressing", [](TEntry& e) { e.Size = 0x80000000; }, false,
         "Range check error"},
        {"size of 2^31, raw", [](TEntry& e) { e.Size = 0x80000000; }, true, "I/O error 22"},
        {"chunk length of 2^31",
         [](TEntry& e) {
             TBytes b;
             AppendWord(b, 0x80000000);
             e.Block = b;
         },
         false, "I/O error 22"},
        {"chunk length of 2^31, raw",
         [](TEntry& e) {
             TBytes b;
             AppendWord(b, 0x80000000);
             e.Block = b;
         },
         true, "I/O error 22"},
        {"offset + 4 overflows", [](TEntry& e) { e.Offset = 0xFFFFFFFD; }, false,
         "Integer overflow"},
        {"offset + 8 overflows, raw", [](TEntry& e) { e.Offset = 0xFFFFFFF9; }, true,
         "Integer overflow"},
        {"offset + 4 of 2^31", [](TEntry& e) { e.Offset = 0x7FFFFFFC; }, false, "I/O error 22"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        TFakeOps ops;
        ops.Raw = c.Raw;
        TEntry item = Compressed("item", TextData(1000));
        c.Set(item);
        EXPECT_EQ(RunArchive(dir, BuildArchive(Group("", {item})).Bytes, ops).Error, c.Error)
            << c.Name;
        EXPECT_FALSE(Exists(dir / "out/item")) << c.Name;
    }
}

TEST(CompressedItems, RawCopyTakesTheChunksTheItemNeeds) {
    TTempDir dir;
    TFakeOps ops;
    ops.Raw = true;
    const TBytes one = TextData(5000, 1);
    const TBytes many = TextData(3 * ChunkBytes + 5, 2);
    TEntry manyItem = Compressed("many", many);
    auto stream = ChunkStream(Chunks(many));
    const std::size_t needed = stream.size();
    AppendWord(stream, 12); // a chunk past the item's need
    stream.insert(stream.end(), 12, 0xAB);
    manyItem.Block = stream;
    auto archive = BuildArchive(Group("", {Compressed("one.dat", one), manyItem}));
    ASSERT_EQ(RunArchive(dir, archive.Bytes, ops).Error, std::nullopt);

    EXPECT_EQ(ReadFile(dir / "out/one.dat"), Zl02(one)); // a one-chunk raw file is a ZL file
    EXPECT_EQ(ReadFile(dir / "out/many"),
              TBytes(stream.begin() + 4, stream.begin() + long(needed)));
    EXPECT_TRUE(ops.ProgressMax.empty());
    EXPECT_TRUE(ops.ProgressPos.empty());
    EXPECT_EQ(ops.Lines[1], "ZL02: " + (dir / "out/one.dat"));

    // And unpacks again as a single file.
    TFakeOps zlOps;
    ASSERT_EQ(RunZlFile(zlOps, dir / "out/one.dat", dir / "again"), std::nullopt);
    EXPECT_EQ(ReadFile(dir / "again/one.dat"), one);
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

TEST(CompressedItems, FailureKeepsTheFileItWasToReplace) {
    TTempDir dir;
    TFakeOps ops;
    ::mkdir((dir / "out").c_str(), 0777);
    WriteFile(dir / "out/item", ToBytes("precious"));
    TBytes b;
    AppendWord(b, 0x80000000);
    TEntry item = Compressed("item", TextData(1000));
    item.Block = b;
    EXPECT_EQ(RunArchive(dir, BuildArchive(Group("", {item})).Bytes, ops).Error, "I/O error 22");
    EXPECT_EQ(Slurp(dir / "out/item"), "precious");
    EXPECT_EQ(ListDir(dir / "out"), Lines{"item"});
}

} // namespace
