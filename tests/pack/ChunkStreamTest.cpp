// A compressed item's chunk stream made on several workers: the same bytes as on one, in order,
// with errors raised where one worker would raise them and no worker left behind.
#include "archive/ChunkReadAhead.h"
#include "archive/JobRunner.h"
#include "pack/ChunkDeflater.h"
#include "pack/DataBlock.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/RunError.h"
#include "tests/pack/PackHelpers.h"
#include "tests/support/HangGuard.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// Text, then noise, then text again: chunks that take the workers unequal times.
TBytes Content(std::size_t size, std::uint32_t seed) {
    TBytes bytes = TextData(size / 3, seed);
    const TBytes noise = NoiseData(size / 3, seed + 1),
                 text = TextData(size - 2 * (size / 3), seed + 2);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// A runner of `threads` workers and the compressors of one level on it, with batches of two
// chunks a worker unless told otherwise: short streams then take several batches.
struct TWorkers {
    TWorkers(unsigned threads, int level, std::size_t perWorker = 2)
        : Runner(threads), Deflater(level, Runner, perWorker) {}
    TJobRunner Runner;
    TChunkDeflater Deflater;
};

// The stream `deflater` makes of `content`, read and written in memory; `failAt` makes reading
// or writing the chunk of that number fail.
struct TStreamed {
    TBytes Bytes;
    std::size_t Reads = 0, Writes = 0;
    std::string Error;
};

enum class TFailing { Nothing, Read, Write };

TStreamed Stream(TChunkDeflater& deflater, const TBytes& content,
                 TFailing failing = TFailing::Nothing, std::size_t failAt = 0) {
    TStreamed streamed;
    std::size_t at = 0;
    try {
        deflater.Stream(
            static_cast<std::uint32_t>(content.size()),
            [&](std::uint8_t* piece, std::uint32_t count) {
                if (failing == TFailing::Read && streamed.Reads == failAt)
                    throw RunError(ErrorText::ReadBeyondEof, "source");
                ++streamed.Reads;
                std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(at), count, piece);
                at += count;
            },
            [&](const std::uint8_t* chunk, std::size_t length) {
                if (failing == TFailing::Write && streamed.Writes == failAt)
                    throw std::runtime_error("write");
                ++streamed.Writes;
                streamed.Bytes.insert(streamed.Bytes.end(), chunk, chunk + length);
            });
    } catch (const RunError& e) {
        streamed.Error = e.what();
    } catch (const std::runtime_error& e) {
        streamed.Error = e.what();
    }
    return streamed;
}

// Checks that `stream` is `content`'s chunks, one "ZL02" block of 64 KiB (the last shorter)
// each after its length word, and nothing more.
void ExpectChunksOf(const TBytes& stream, const TBytes& content) {
    std::size_t end = 0;
    ExpectChunkStream(stream, end, content);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(stream.size(), end) << "the stream ends after the last chunk";
}

// Sizes about a chunk's end, and enough chunks for several batches of three workers and a last
// one part full.
constexpr std::size_t Sizes[] = {0, 1, 65535, 65536, 65537, 2 * 65536, 29 * 65536 + 4321};

// Every size, at every level, made on one worker, on two and three, and on two with the batch a
// run takes, one after another on the same workers as a run's items are: the same bytes, which
// are the content's chunks.
TEST(ChunkStream, SeveralWorkersMakeWhatOneMakes) {
    const THangGuard guard("the chunk streams");
    for (const int level : {0, 1, 9, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        TWorkers one(1, level), two(2, level), three(3, level),
            usual(2, level, TChunkDeflater::ChunksPerWorker);
        for (const std::size_t size : Sizes) {
            SCOPED_TRACE("size " + std::to_string(size));
            const TBytes content = Content(size, static_cast<std::uint32_t>(size + 1));
            const TStreamed alone = Stream(one.Deflater, content);
            ASSERT_EQ(alone.Error, "");
            ExpectChunksOf(alone.Bytes, content);
            for (TWorkers* many : {&two, &three, &usual}) {
                SCOPED_TRACE(std::to_string(many->Runner.Threads()) + " workers");
                const TStreamed shared = Stream(many->Deflater, content);
                ASSERT_EQ(shared.Error, "");
                EXPECT_TRUE(shared.Bytes == alone.Bytes);
            }
        }
    }
}

// A read that fails comes after every chunk read before it is handed on, and nothing after it;
// a write that fails ends the stream there. Either way the workers are free for the next item.
TEST(ChunkStream, AFailureEndsTheStreamWhereOneWorkerWould) {
    const THangGuard guard("the failing chunk streams");
    const TBytes content = Content(29 * 65536 + 4321, 5);
    TWorkers one(1, 6);
    const TStreamed whole = Stream(one.Deflater, content);
    for (const unsigned threads : {1u, 3u}) {
        TWorkers workers(threads, 6);
        // The first chunk, one inside the first batch of six, its last, the next batch's first,
        // and one in a later batch.
        for (const std::size_t at : {0u, 1u, 5u, 6u, 25u}) {
            for (const TFailing failing : {TFailing::Read, TFailing::Write}) {
                SCOPED_TRACE(std::to_string(threads) + " workers, chunk " + std::to_string(at) +
                             (failing == TFailing::Read ? ", read" : ", write"));
                const TStreamed cut = Stream(workers.Deflater, content, failing, at);
                EXPECT_EQ(cut.Error,
                          failing == TFailing::Read ? ErrorText::ReadBeyondEof : "write");
                EXPECT_EQ(cut.Writes, at);
                // The chunks handed on are the whole stream's first ones.
                ASSERT_LE(cut.Bytes.size(), whole.Bytes.size());
                EXPECT_TRUE(std::equal(cut.Bytes.begin(), cut.Bytes.end(), whole.Bytes.begin()));
            }
        }
        EXPECT_TRUE(Stream(workers.Deflater, content).Bytes == whole.Bytes);
    }
}

// A file that ends short of the size taken: "Read beyond end of file" naming it, once the
// chunks before the missing one are written, on one worker or several.
TEST(ChunkStream, AFileCutShortIsNamedAfterTheChunksItHolds) {
    const THangGuard guard("a file cut short");
    TTempDir dir;
    const TBytes content = Content(3 * 65536 + 100, 7);
    WriteFile(dir / "cut.bin", content);
    std::map<unsigned, TBytes> outs;
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " workers");
        TWorkers workers(threads, 9);
        const std::string outPath = dir / ("out" + std::to_string(threads));
        {
            TOutputFile out(outPath);
            TInputFile file(dir / "cut.bin");
            try {
                AppendCompressedBlock(out, 0x12345678, file, dir / "cut.bin", 20 * 65536,
                                      workers.Deflater);
                ADD_FAILURE() << "no error";
            } catch (const RunError& e) {
                EXPECT_EQ(std::string(e.what()), ErrorText::ReadBeyondEof);
                EXPECT_EQ(e.FileName(), dir / "cut.bin");
            }
            out.Commit(out.Length());
        }
        outs[threads] = ReadFile(outPath);
        ASSERT_GE(outs[threads].size(), 4u);
        EXPECT_EQ(WordAt(outs[threads], 0), 0x12345678u);
        // The three whole chunks the file holds; the fourth, cut short, is not written.
        ExpectChunksOf(TBytes(outs[threads].begin() + 4, outs[threads].end()),
                       TBytes(content.begin(), content.begin() + 3 * 65536));
    }
    EXPECT_TRUE(outs[1] == outs[3]);
}

} // namespace
