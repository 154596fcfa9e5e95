// The compressors of a chunk stream, one per worker of a job runner, and its chunks in flight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace dorvane {

class TDeflater;
class TJobRunner;

// Makes the "ZL02" blocks of a chunk stream at one compression level on every worker of a
// runner, each with a compressor of its own (a compressor is not shared between threads). A
// fixed batch of chunks is read, compressed on all the workers and handed on in order, so that
// memory does not grow with the item; a single chunk is compressed on the caller. What it hands
// on is the same whatever the number of workers.
class TChunkDeflater {
public:
    // Reads the next `count` bytes of the stream into `piece`.
    using TRead = std::function<void(std::uint8_t* piece, std::uint32_t count)>;
    // Takes the next chunk: its length word, then its block.
    using TWrite = std::function<void(const std::uint8_t* chunk, std::size_t length)>;

    // Chunks a worker gets in a batch: the workers wait for the slowest at a batch's end, which
    // costs less the more chunks each gets (a chunk takes milliseconds at the high levels). The
    // memory, 128 KiB a chunk, stays 2 MiB a worker.
    static constexpr std::size_t ChunksPerWorker = 16;

    // A level outside TDeflater's range is a "Range check error". The runner must outlive
    // this. `perWorker` chunks a worker make a batch.
    TChunkDeflater(int level, TJobRunner& runner, std::size_t perWorker = ChunksPerWorker);
    ~TChunkDeflater();
    TChunkDeflater(const TChunkDeflater&) = delete;
    TChunkDeflater& operator=(const TChunkDeflater&) = delete;

    // Cuts `size` bytes, read in order through `read`, into chunks of 64 KiB (the last one
    // shorter) and hands each one's length word and block to `write`, in order. What `read`
    // raises comes once the chunks read before it are handed on; what `write` raises ends it at
    // once. No worker runs on after it returns, whichever way.
    void Stream(std::uint32_t size, const TRead& read, const TWrite& write);

private:
    // Compresses the chunk of slot i on `worker`, keeping what went wrong for the slot.
    void Compress(std::size_t i, unsigned worker);

    TJobRunner& Runner;
    std::vector<std::unique_ptr<TDeflater>> Deflaters; // by worker
    std::size_t Slots = 0;
    std::size_t BlockRoom = 0; // a slot's block: the length word and the most a block takes
    std::unique_ptr<std::uint8_t[]> Pieces; // the chunks read, ChunkOutMax bytes a slot
    std::unique_ptr<std::uint8_t[]> Blocks; // what they make, BlockRoom bytes a slot
    std::vector<std::uint32_t> Sizes;
    std::vector<std::size_t> Lengths;
    std::vector<std::exception_ptr> Errors;
};

} // namespace dorvane
