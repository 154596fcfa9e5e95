// The read-ahead of a compressed item's chunks: a batch read and inflated on the runner's threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace dorvane {

class TJobRunner;
class TInputFile;

// Most bytes a chunk stands for.
inline constexpr std::uint32_t ChunkOutMax = 65536;
// Most bytes of a chunk read. A chunk stands for at most 64 KiB, so its zlib stream is a little
// over that at the most (no encoder pads one to anywhere near this); what a longer declared
// length holds past this is never needed and is not read into memory.
inline constexpr std::uint32_t ChunkReadMax = 1u << 20;

struct TChunkBatch;

// The read-ahead's memory, kept from item to item of a run: each item would otherwise fault
// in megabytes of fresh pages. With `oneChunk` it reads one chunk at a time, in a little over a
// megabyte at the most: for many items read at once, each on a thread of its own.
class TChunkMemory {
public:
    explicit TChunkMemory(bool oneChunk = false);
    ~TChunkMemory();
    TChunkMemory(const TChunkMemory&) = delete;
    TChunkMemory& operator=(const TChunkMemory&) = delete;

private:
    friend class TChunkReadAhead;
    std::unique_ptr<TChunkBatch> Batch;
};

// The chunks of one compressed item, each inflated, in order. To use both cores the chunks the
// item still needs are read in batches and inflated on the runner's threads, each with the room it
// gets if every chunk before it comes out full, while the caller writes each chunk as soon as
// it is done. A chunk asked for with a different room is inflated again; chunks never asked
// for are dropped unused (a length out of range there is never reported). The runner is done
// with the batch by the time this is gone, on every path.
class TChunkReadAhead {
public:
    // The item's chunks start at the input's current position; `size` is what it unpacks to.
    TChunkReadAhead(TInputFile& in, TJobRunner& runner, TChunkMemory& memory, std::uint32_t size);
    ~TChunkReadAhead();
    TChunkReadAhead(const TChunkReadAhead&) = delete;
    TChunkReadAhead& operator=(const TChunkReadAhead&) = delete;

    // The next chunk inflated into `room` bytes, the item's first `pos` bytes done; what it
    // yielded (nothing for a damaged chunk), valid until the next call. Raises "I/O error 22"
    // for a chunk length of 2^31 or more.
    std::span<const std::uint8_t> Next(std::uint32_t pos, std::uint32_t room);

private:
    // Reads the next batch, the item's first `startPos` bytes done, and starts inflating it.
    void ReadAndInflate(std::uint64_t startPos);

    TInputFile& In;
    TJobRunner& Runner;
    std::uint32_t Size;
    TChunkBatch& Batch;    // in the run's memory
    std::size_t Taken = 0; // chunks of the batch taken so far
};

// Takes an item's chunks from `chunks` as unpacking does: each with the room the item still has,
// a chunk's most at most, until the item of `size` bytes is full or a chunk yields nothing.
// Hands each to `take` with the bytes done after it; `take` ends it early by returning false.
// Returns the bytes the chunks taken gave.
std::uint32_t
TakeChunks(TChunkReadAhead& chunks, std::uint32_t size,
           const std::function<bool(std::span<const std::uint8_t> chunk, std::uint32_t pos)>& take);

} // namespace dorvane
