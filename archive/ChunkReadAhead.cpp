// Reading a batch of chunks ahead and inflating it in the run's chunk memory.
#include "archive/ChunkReadAhead.h"

#include "archive/JobRunner.h"
#include "decompress/zemt.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dorvane {

namespace {

// Chunks read ahead and inflated together, and the most chunk bytes held for one batch. With
// two batches under way this bounds the memory of any item, whatever lengths it declares.
constexpr std::size_t BatchChunks = 64;
constexpr std::size_t BatchBytes = 4u << 20;

} // namespace

// One chunk of a batch: where its bytes lie in the batch's store and how many the archive held
// (a length word cut short by the archive's end counts as 0), the room it was inflated with,
// and what that yielded.
struct TChunk {
    std::size_t At = 0;
    std::uint32_t Length = 0;
    bool LengthOutOfRange = false; // raised only if the item gets this far
    std::uint32_t Room = 0;        // 0 until inflated: no real room is 0
    std::uint32_t Result = 0;
};

// Chunks read ahead together, their bytes end to end in one store, with room for what they
// yield.
struct TChunkBatch {
    std::vector<TChunk> Chunks;
    std::size_t Count = 0;
    std::uint64_t StartPos = 0; // how many of the item's bytes came before the batch
    std::unique_ptr<std::uint8_t[]> Store;
    std::size_t StoreSize = 0;
    std::unique_ptr<std::uint8_t[]> Blocks;
    std::size_t BlockCount = 0;
    std::size_t MostChunks = BatchChunks;

    std::uint8_t* Block(std::size_t i) const { return Blocks.get() + i * ChunkOutMax; }

    // Makes room for `count` bytes of chunks, keeping the `held` ones.
    void Reserve(std::size_t count, std::size_t held) {
        if (count <= StoreSize)
            return;
        const std::size_t size =
            std::min(std::max(count, 2 * StoreSize), BatchBytes + std::size_t(ChunkReadMax));
        auto store = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        if (held > 0)
            std::memcpy(store.get(), Store.get(), held);
        Store = std::move(store);
        StoreSize = size;
    }

    void ReadChunk(TInputFile& in, TChunk& chunk, std::size_t& held) {
        std::uint32_t length = 0;
        in.ReadWordTolerant(length);
        chunk.Room = 0;
        chunk.At = held;
        chunk.Length = 0;
        chunk.LengthOutOfRange = length >= Limit2G;
        if (chunk.LengthOutOfRange)
            return;
        const std::uint32_t wanted = std::min(length, ChunkReadMax);
        Reserve(held + wanted, held);
        chunk.Length = static_cast<std::uint32_t>(in.ReadTolerant(Store.get() + held, wanted));
        held += chunk.Length;
        in.Skip(length - wanted);
    }

    // Reads the chunks the item needs from `startPos` on, if every chunk comes out full.
    void Read(TInputFile& in, std::uint64_t startPos, std::uint32_t size) {
        Count = 0;
        StartPos = startPos;
        if (startPos >= size)
            return;
        const std::uint64_t needed = (size - startPos - 1) / ChunkOutMax + 1;
        std::size_t held = 0;
        while (Count < std::min<std::uint64_t>(needed, MostChunks) && held < BatchBytes) {
            if (Chunks.size() <= Count)
                Chunks.emplace_back();
            ReadChunk(in, Chunks[Count], held);
            if (Chunks[Count++].LengthOutOfRange)
                break;
        }
        if (BlockCount < Count) {
            Blocks = std::make_unique_for_overwrite<std::uint8_t[]>(Count * ChunkOutMax);
            BlockCount = Count;
        }
    }

    std::uint32_t Inflate(std::size_t i, std::uint32_t room) {
        TChunk& chunk = Chunks[i];
        chunk.Room = room;
        chunk.Result = ZEMT_ZLib_UnCompress2(Block(i), room, Store.get() + chunk.At, chunk.Length);
        return chunk.Result;
    }

    // Inflates chunk i with the room it gets if every chunk before it comes out full.
    void InflateAhead(std::size_t i, std::uint32_t size) {
        const std::uint64_t before = StartPos + i * ChunkOutMax;
        if (!Chunks[i].LengthOutOfRange && before < size)
            Inflate(
                i, static_cast<std::uint32_t>(std::min<std::uint64_t>(ChunkOutMax, size - before)));
    }
};

TChunkMemory::TChunkMemory(bool oneChunk) : Batch(std::make_unique<TChunkBatch>()) {
    if (oneChunk)
        Batch->MostChunks = 1;
}
TChunkMemory::~TChunkMemory() = default;

TChunkReadAhead::TChunkReadAhead(TInputFile& in, TJobRunner& runner, TChunkMemory& memory,
                                 std::uint32_t size)
    : In(in), Runner(runner), Size(size), Batch(*memory.Batch) {
    ReadAndInflate(0);
}

TChunkReadAhead::~TChunkReadAhead() {
    Runner.Finish();
}

void TChunkReadAhead::ReadAndInflate(std::uint64_t startPos) {
    Batch.Read(In, startPos, Size);
    Taken = 0;
    Runner.Start(Batch.Count, [&batch = Batch, size = Size](std::size_t i, unsigned) {
        batch.InflateAhead(i, size);
    });
}

std::span<const std::uint8_t> TChunkReadAhead::Next(std::uint32_t pos, std::uint32_t room) {
    if (Taken == Batch.Count) {
        Runner.Finish();
        ReadAndInflate(pos);
    }
    const std::size_t i = Taken++;
    if (i >= Batch.Count)
        return {}; // the archive holds no more chunks for the item
    Runner.Await(i);
    const TChunk& chunk = Batch.Chunks[i];
    if (chunk.LengthOutOfRange)
        RaiseIoValueOutOfRange(); // the length read for this chunk
    const std::uint32_t result = chunk.Room == room ? chunk.Result : Batch.Inflate(i, room);
    return {Batch.Block(i), result};
}

std::uint32_t TakeChunks(
    TChunkReadAhead& chunks, std::uint32_t size,
    const std::function<bool(std::span<const std::uint8_t> chunk, std::uint32_t pos)>& take) {
    std::uint32_t pos = 0;
    std::uint32_t last = 1;
    while (pos < size && last > 0) {
        const auto chunk = chunks.Next(pos, std::min(ChunkOutMax, size - pos));
        last = static_cast<std::uint32_t>(chunk.size());
        pos = CheckedAdd(pos, last);
        if (!take(chunk, pos))
            break;
    }
    return pos;
}

} // namespace dorvane
