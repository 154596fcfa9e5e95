// Compressing a chunk stream in batches on every worker of a job runner.
#include "pack/ChunkDeflater.h"

#include "archive/ChunkReadAhead.h"
#include "archive/JobRunner.h"
#include "pack/Deflater.h"
#include "platform/ByteReader.h"
#include "platform/ScopeExit.h"

#include <algorithm>

namespace dorvane {

TChunkDeflater::TChunkDeflater(int level, TJobRunner& runner, std::size_t perWorker)
    : Runner(runner) {
    for (unsigned worker = 0; worker < runner.Threads(); ++worker)
        Deflaters.push_back(std::make_unique<TDeflater>(level));
    Slots = runner.Threads() == 1 ? 1 : std::max<std::size_t>(perWorker, 1) * runner.Threads();
    BlockRoom = 4 + Deflaters.front()->Bound(ChunkOutMax);
    // Pages never touched cost nothing: items of one chunk use only the first slot.
    Pieces = std::make_unique_for_overwrite<std::uint8_t[]>(Slots * ChunkOutMax);
    Blocks = std::make_unique_for_overwrite<std::uint8_t[]>(Slots * BlockRoom);
    Sizes.resize(Slots);
    Lengths.resize(Slots);
    Errors.resize(Slots);
}

TChunkDeflater::~TChunkDeflater() = default;

void TChunkDeflater::Compress(std::size_t i, unsigned worker) {
    std::uint8_t* block = Blocks.get() + i * BlockRoom;
    try {
        const std::size_t length = Deflaters[worker]->Block(
            {Pieces.get() + i * ChunkOutMax, Sizes[i]}, TZlForm::Zl02, block + 4);
        StoreWord(block, static_cast<std::uint32_t>(length));
        Lengths[i] = 4 + length;
        Errors[i] = nullptr;
    } catch (...) {
        // A job may not throw: the caller raises it when it comes to this chunk.
        Errors[i] = std::current_exception();
    }
}

void TChunkDeflater::Stream(std::uint32_t size, const TRead& read, const TWrite& write) {
    for (std::uint32_t done = 0; done < size;) {
        std::size_t count = 0;
        std::exception_ptr readError;
        try {
            for (; count < Slots && done < size; ++count) {
                Sizes[count] = std::min(ChunkOutMax, size - done);
                read(Pieces.get() + count * ChunkOutMax, Sizes[count]);
                done += Sizes[count];
            }
        } catch (...) {
            // The chunks before it are handed on first, as one chunk at a time would.
            readError = std::current_exception();
        }
        const auto hand = [&](std::size_t i) {
            if (Errors[i])
                std::rethrow_exception(Errors[i]);
            write(Blocks.get() + i * BlockRoom, Lengths[i]);
        };
        if (count == 1) {
            // Handing one chunk over would cost more than it saves.
            Compress(0, 0);
            hand(0);
        } else if (count > 1) {
            const TScopeExit finish([this] { Runner.Finish(); });
            Runner.Start(count, [this](std::size_t i, unsigned worker) { Compress(i, worker); });
            for (std::size_t i = 0; i < count; ++i) {
                Runner.Await(i);
                hand(i);
            }
        }
        if (readError)
            std::rethrow_exception(readError);
    }
}

} // namespace dorvane
