#include "archive/CompressedItem.h"

#include "archive/InflateHelper.h"
#include "archive/RangeWriter.h"
#include "archive/WindowOps.h"
#include "decompress/zemt.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace dorvane {

namespace {

// A chunk stands for at most 64 KiB, so its zlib stream is a little over that at the most (no
// encoder pads one to anywhere near this); what a longer declared length holds past this is
// never needed and is not read into memory.
constexpr std::uint32_t ChunkReadMax = 1u << 20;

// Chunks read ahead and inflated together, and the most chunk bytes held for one batch. With
// two batches under way this bounds the memory of any item, whatever lengths it declares.
constexpr std::size_t BatchChunks = 64;
constexpr std::size_t BatchBytes = 4u << 20;

// One chunk of a batch: where its bytes lie in the batch's store and how many the archive held
// (a length word cut short by the archive's end counts as 0), the room it was inflated with,
// and what that yielded.
struct TChunk {
    std::size_t At = 0;
    std::uint32_t Length = 0;
    bool LengthOutOfRange = false; // raised only if the walk gets this far
    std::uint32_t Room = 0;
    std::uint32_t Result = 0;
};

// Chunks read ahead together, their bytes end to end in one store, with room for what they
// yield.
struct TBatch {
    std::vector<TChunk> Chunks;
    std::size_t Count = 0;
    std::uint64_t StartPos = 0; // the item's position before the batch, if all before were full
    std::unique_ptr<std::uint8_t[]> Store;
    std::size_t StoreSize = 0;
    std::unique_ptr<std::uint8_t[]> Blocks;
    std::size_t BlockCount = 0;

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
        chunk.Room = 0; // not inflated yet: no real room is 0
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
        while (Count < std::min<std::uint64_t>(needed, BatchChunks) && held < BatchBytes) {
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

// Chunk by chunk, with the results of taking one chunk after another: the next chunk counts only
// while the item still needs bytes and the last chunk yielded some. To use both cores, the chunks
// the item still needs are read ahead in batches and inflated, each with the room it gets if every
// chunk before it comes out full, while the batch before is written. Results are then taken in
// order: a chunk whose room turns out different is inflated again, and whatever follows the chunk
// that ends the loop is dropped unused (a length out of range there is never reported).
bool Decompress(TInputFile& in, TWindowOps& ops, TInflateHelper& helper, std::uint32_t offset,
                std::uint32_t size, const TOutputPlace& place) {
    CheckedBelow2G(size);
    ops.SetProgressMax(size);
    ops.SetProgressPos(0);
    const std::uint32_t streamAt = CheckedAdd(offset, 4);
    in.Seek(streamAt);
    TOutputFile out(place);

    TBatch batches[2];
    // The helper works on these batches: it must be done before they go, errors included.
    struct TFinishOnExit {
        TInflateHelper& Helper;
        ~TFinishOnExit() { Helper.Finish(); }
    } finish{helper};
    auto inflateAhead = [&helper, size](TBatch& batch) {
        helper.Start(batch.Count, [&batch, size](std::size_t i) { batch.InflateAhead(i, size); });
    };

    std::uint32_t pos = 0;
    std::uint32_t last = 1;
    int current = 0;
    batches[0].Read(in, 0, size);
    inflateAhead(batches[0]);
    helper.Finish();
    while (pos < size && last > 0) {
        TBatch& now = batches[current];
        TBatch& next = batches[1 - current];
        next.Read(in, now.StartPos + now.Count * std::uint64_t(ChunkOutMax), size);
        inflateAhead(next);
        for (std::size_t i = 0; i < now.Count && pos < size && last > 0; ++i) {
            TChunk& chunk = now.Chunks[i];
            if (chunk.LengthOutOfRange)
                CheckedIoValue(Limit2G); // the length read for this chunk: "I/O error 22"
            // The room never reaches past the item's size, so a chunk that would is refused.
            const std::uint32_t room = std::min(ChunkOutMax, size - pos);
            last = chunk.Room == room ? chunk.Result : now.Inflate(i, room);
            pos = CheckedAdd(pos, last);
            out.Write(now.Block(i), last);
            ops.SetProgressPos(CheckedBelow2G(pos));
        }
        helper.Finish();
        if (pos < size && last > 0 && next.Count == 0) {
            // Chunks came out short of full, so more are needed than were read ahead.
            next.Read(in, pos, size);
            inflateAhead(next);
            helper.Finish();
        }
        current = 1 - current;
    }
    ops.SetProgressPos(0);
    out.Commit(size);
    ops.LogLine(LogTag::Compressed, streamAt, place.Path);
    return pos == size;
}

// The stored bytes from chunk 1's data through the end of the last chunk the item needs, so
// that a one-chunk item's raw file is itself a valid "ZL02" file.
bool CopyRaw(TInputFile& in, TWindowOps& ops, std::uint32_t offset, std::uint32_t size,
             const TOutputPlace& place) {
    CheckedIoValue(size);
    const std::uint32_t streamAt = CheckedAdd(offset, 4);
    const std::uint32_t dataAt = CheckedAdd(offset, 8);
    const std::uint32_t chunks = size / ChunkOutMax + (size % ChunkOutMax != 0 ? 1 : 0);

    std::uint32_t end = dataAt;
    bool whole = true;
    std::uint32_t wordAt = streamAt;
    for (std::uint32_t j = 0; j < chunks; ++j) {
        in.Seek(wordAt);
        std::uint32_t length = 0;
        if (!in.ReadWordTolerant(length)) {
            whole = false;
            end = UINT32_MAX; // copy what the archive still holds
            break;
        }
        CheckedIoValue(length);
        end = CheckedAdd(CheckedAdd(wordAt, 4), length);
        wordAt = end;
    }
    const std::uint64_t count = chunks == 0 ? 0 : std::uint64_t(end) - dataAt;

    const std::uint64_t copied = WriteRange(in, dataAt, count, place, TShortRange::KeepWhatThereIs);
    ops.LogLine(LogTag::Compressed, streamAt, place.Path);
    return whole && copied == count;
}

} // namespace

bool ExtractCompressed(TInputFile& in, TWindowOps& ops, TInflateHelper& helper,
                       std::uint32_t offset, std::uint32_t size, const TOutputPlace& place) {
    if (ops.RawCopy())
        return CopyRaw(in, ops, offset, size, place);
    return Decompress(in, ops, helper, offset, size, place);
}

} // namespace dorvane
