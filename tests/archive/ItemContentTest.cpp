// An item's start read straight from the archive, as unpacking writes it, and its packed size.
#include "archive/ItemContent.h"

#include "platform/InputFile.h"
#include "platform/RunError.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

constexpr std::size_t Chunk = ChunkBytes;

const TBytes& Text() {
    static const TBytes data = TextData(3 * Chunk + Chunk / 2, 11);
    return data;
}

const TBytes& Noise() {
    static const TBytes data = NoiseData(3 * Chunk + Chunk / 2, 12);
    return data;
}

TBytes Head(const TBytes& data, std::size_t count) {
    return TBytes(data.begin(), data.begin() + long(std::min(count, data.size())));
}

// A compressed item of `data` whose chunks stand for `piece` bytes each.
TEntry InPieces(const TBytes& data, std::size_t piece) {
    TEntry item = Compressed("item", data);
    item.ChunkList = Chunks(data, piece);
    return item;
}

TItemKindClass KindOf(const TEntry& item) {
    return item.Kind == StoredKind       ? TItemKindClass::Stored
           : item.Kind == CompressedKind ? TItemKindClass::Compressed
                                         : TItemKindClass::Odd;
}

TItemStart ReadStart(const TItemAt& at, const TEntry& item, std::size_t limit) {
    TInputFile in(at.Archive);
    return ReadItemStart(in, at.Offset, at.Size, KindOf(item), limit);
}

struct TStartCase {
    const char* Name;
    TEntry Item;
    std::size_t DropTail; // bytes of the archive left out at its end
    std::size_t Limit;
    std::size_t Held;  // how many of the item's first bytes the archive gives before any damage
    std::string Error; // "" for an item that is not damaged
};

// The item's first min(size, limit) bytes, the archive's up to Held and zeros after them as
// unpacking pads a damaged item; whether it is damaged and why. Where the whole item is read,
// unpacking the same archive writes the same bytes and logs "BAD " exactly for the damaged ones.
TEST(ItemContent, StartIsWhatUnpackingWritesUpToTheLimit) {
    const std::string cut = ErrorText::ReadBeyondEof, inflate = ErrorText::DamagedData;
    const TStartCase cases[] = {
        {"stored, whole", Stored("item", Head(Text(), 1000)), 0, 1 << 20, 1000, ""},
        {"stored, limit inside", Stored("item", Head(Text(), 1000)), 0, 300, 300, ""},
        {"stored, zero length", Stored("item", TBytes{}), 0, 100, 0, ""},
        {"stored, limit zero", Stored("item", Head(Text(), 1000)), 0, 0, 0, ""},
        {"stored, cut past the limit", Stored("item", Head(Text(), 1000)), 200, 500, 500, cut},
        {"stored, cut before the limit", Stored("item", Head(Text(), 1000)), 200, 2000, 800, cut},
        {"compressed, whole", Compressed("item", Noise()), 0, 1 << 20, Noise().size(), ""},
        {"compressed, limit inside chunk 2", Compressed("item", Noise()), 0, 100000, 100000, ""},
        {"compressed, limit on a chunk's end", Compressed("item", Noise()), 0, 2 * Chunk, 2 * Chunk,
         ""},
        {"compressed, limit one past a chunk", Compressed("item", Noise()), 0, 2 * Chunk + 1,
         2 * Chunk + 1, ""},
        {"compressed, one byte", Compressed("item", Text()), 0, 1, 1, ""},
        {"compressed, zero length", Compressed("item", TBytes{}), 0, 100, 0, ""},
        // Each chunk gets unpacking's room, not what the limit leaves.
        {"uneven chunks, limit inside one", InPieces(Text(), 30000), 0, 50000, 50000, ""},
        {"uneven chunks, whole", InPieces(Text(), 30000), 0, 1 << 20, Text().size(), ""},
        {"damaged chunk 2, reached", WithDamagedChunk("item", Text(), 1), 0, 1 << 20, Chunk,
         inflate},
        {"damaged chunk 2, reached by one byte", WithDamagedChunk("item", Text(), 1), 0, Chunk + 1,
         Chunk, inflate},
        {"damaged chunk 2, beyond the limit", WithDamagedChunk("item", Text(), 1), 0, Chunk, Chunk,
         ""},
        {"damaged chunk 1", WithDamagedChunk("item", Text(), 0), 0, 10, 0, inflate},
        {"chunks stop short", Compressed("item", Noise()), Chunk, 1 << 20, 2 * Chunk, inflate},
        {"chunks stop short beyond the limit", Compressed("item", Noise()), Chunk, 2 * Chunk,
         2 * Chunk, ""},
        {"an odd kind", OtherKind("item", 7), 0, 100, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const TItemAt at = WriteOneItem(dir, c.Item, c.DropTail);
        const TItemStart start = ReadStart(at, c.Item, c.Limit);
        TBytes expected = Head(c.Item.Data, c.Held);
        if (KindOf(c.Item) != TItemKindClass::Odd)
            expected.resize(std::min<std::size_t>(at.Size, c.Limit), 0);
        EXPECT_EQ(start.Bytes, expected);
        EXPECT_EQ(start.Held, c.Held);
        EXPECT_EQ(start.Damaged, !c.Error.empty());
        EXPECT_EQ(start.Error, c.Error);

        if (c.Limit < at.Size || KindOf(c.Item) == TItemKindClass::Odd)
            continue;
        TFakeOps ops;
        const auto run = RunArchiveFile(ops, at.Archive, dir / "out");
        EXPECT_EQ(ReadFile(dir / "out/item"), start.Bytes);
        const bool bad =
            std::any_of(run.Lines.begin(), run.Lines.end(),
                        [](const std::string& line) { return line.starts_with("BAD "); });
        EXPECT_EQ(bad, start.Damaged);
    }
}

// A chunk stream whose third chunk's length no reader may take: "I/O error 22" once unpacking
// reaches it.
TEntry OutOfRangeThirdChunk() {
    const TBytes data = Head(Noise(), 3 * Chunk);
    TEntry item = Compressed("item", data);
    auto chunks = Chunks(data);
    TBytes block = ChunkStream({chunks[0], chunks[1]});
    AppendWord(block, 0x80000000u);
    block.insert(block.end(), chunks[2].begin(), chunks[2].end());
    item.Block = block;
    return item;
}

struct TRaiseCase {
    const char* Name;
    TEntry Item;
    std::size_t Limit;
    std::string Error; // "" where nothing is raised
};

// What ends unpacking ends the read with the same text; a chunk past the limit is never reached.
TEST(ItemContent, WhatEndsUnpackingIsRaisedOnlyWhereTheReadGetsThere) {
    const auto withSize = [](TEntry item, std::uint32_t size) {
        item.Size = size;
        return item;
    };
    const auto withOffset = [](TEntry item, std::uint32_t offset) {
        item.Offset = offset;
        return item;
    };
    const TEntry stored = Stored("item", Head(Text(), 100));
    const TEntry compressed = Compressed("item", Head(Text(), 100));
    const TRaiseCase cases[] = {
        {"stored, size of 2 GiB", withSize(stored, 0x80000000u), 10, "I/O error 22"},
        {"compressed, size of 2 GiB", withSize(compressed, 0x80000000u), 10, "Range check error"},
        {"stored, offset that overflows", withOffset(stored, 0xFFFFFFFEu), 10, "Integer overflow"},
        {"compressed, offset that overflows", withOffset(compressed, 0xFFFFFFFEu), 10,
         "Integer overflow"},
        {"stored, offset past 2 GiB", withOffset(stored, 0x7FFFFFFEu), 10, "I/O error 22"},
        {"compressed, offset past 2 GiB", withOffset(compressed, 0x7FFFFFFEu), 10, "I/O error 22"},
        {"chunk length out of range, reached", OutOfRangeThirdChunk(), 2 * Chunk + 1,
         "I/O error 22"},
        {"chunk length out of range, past the limit", OutOfRangeThirdChunk(), 2 * Chunk, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const TItemAt at = WriteOneItem(dir, c.Item);
        EXPECT_EQ(ErrorOf([&] { ReadStart(at, c.Item, c.Limit); }), c.Error);
        if (!c.Error.empty()) {
            TFakeOps ops;
            EXPECT_EQ(RunArchiveFile(ops, at.Archive, dir / "out").Error, c.Error);
        }
    }
}

// An item of 600 MiB, of which the archive holds the first 80 chunks: reading its first MiB reads
// about that much of the archive, not the read-ahead's batches nor the rest.
TEST(ItemContent, AHugeItemsStartReadsAboutTheLimit) {
    const TBytes data = NoiseData(80 * Chunk, 13);
    TEntry item = Compressed("item", data);
    item.ChunkList = Chunks(data, Chunk, 1);
    item.Size = 600u << 20;
    TTempDir dir;
    const TItemAt at = WriteOneItem(dir, item);
    TFaultyFileSystem fs;
    TInputFile in(at.Archive, fs);
    const std::size_t limit = 1 << 20;
    const TItemStart start =
        ReadItemStart(in, at.Offset, at.Size, TItemKindClass::Compressed, limit);
    EXPECT_EQ(start.Bytes, Head(data, limit));
    EXPECT_FALSE(start.Damaged);
    // The chunks a MiB needs, as the input's buffer reads them (a chunk that does not fit in
    // what is left of it is fetched again whole); a batch of the read-ahead would be 4 MiB.
    EXPECT_GT(fs.BytesRead(), limit);
    EXPECT_LT(fs.BytesRead(), 2 * limit);
}

struct TPackedCase {
    const char* Name;
    TEntry Item;
    std::size_t DropTail;
    std::uint64_t Expected;
};

// The bytes an item takes in the archive after its skipped word: its chunk stream as unpacking
// reads it, or its stored bytes, within the archive; an item after it does not count.
TEST(ItemContent, PackedSizeIsTheItemsBytesInTheArchive) {
    const TBytes text = Head(Text(), 1000);
    const std::uint64_t stream = ChunkStream(Chunks(Noise())).size();
    const TPackedCase cases[] = {
        {"stored", Stored("item", text), 0, text.size()},
        {"stored, zero length", Stored("item", TBytes{}), 0, 0},
        {"stored, cut", Stored("item", text), 300, text.size() - 300},
        {"stored, cut before its data", Stored("item", text), text.size() + 2, 0},
        {"compressed", Compressed("item", Noise()), 0, stream},
        {"compressed, zero length", Compressed("item", TBytes{}), 0, 0},
        {"compressed, cut", Compressed("item", Noise()), 1000, stream - 1000},
        // Unpacking stops at the damaged chunk, a raw copy takes every chunk: both are read.
        {"compressed, damaged chunk 1", WithDamagedChunk("item", Noise(), 0), 0,
         ChunkStream(*WithDamagedChunk("item", Noise(), 0).ChunkList).size()},
        {"an odd kind", OtherKind("item", 7), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const TEntry& item = c.Item;
        // Another item's block follows, unless the archive is to end inside this one's.
        auto archive = BuildArchive(Group("", {item, Stored("after", Head(Text(), 5000))}));
        if (c.DropTail > 0)
            archive.Bytes.resize(archive.Bytes.size() - 5004 - c.DropTail);
        WriteFile(dir / "in.pkg", archive.Bytes);
        TInputFile in(dir / "in.pkg");
        const auto offset = static_cast<std::uint32_t>(archive.Places["item"].DataAt);
        const std::uint32_t size = item.Size.value_or(static_cast<std::uint32_t>(item.Data.size()));
        EXPECT_EQ(PackedSize(in, offset, size, KindOf(item)), c.Expected);
    }
}

} // namespace
