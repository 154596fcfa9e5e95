// Unpacking one compressed item, or copying its chunks raw, chunk by chunk.
#include "archive/CompressedItem.h"

#include "archive/ChunkReadAhead.h"
#include "archive/RangeWriter.h"
#include "archive/WindowOps.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/RunError.h"

#include <algorithm>

namespace dorvane {

namespace {

// Chunk by chunk, with the results of taking one chunk after another: the next chunk counts
// only while the item still needs bytes and the last chunk yielded some, and its room never
// reaches past the item's size, so a chunk that would is refused.
TItemWritten Decompress(TInputFile& in, TWindowOps& ops, TJobRunner& runner, TChunkMemory& memory,
                        std::uint32_t offset, std::uint32_t size, const TOutputPlace& place,
                        const TRunShare& share) {
    CheckedBelow2G(size);
    TItemProgress progress(ops, size, share);
    const std::uint32_t streamAt = CheckedAdd(offset, 4);
    in.Seek(streamAt);
    TOutputFile out(place);
    TChunkReadAhead chunks(in, runner, memory, size);

    // Called on this thread, while the helper inflates the chunks after this one.
    const std::uint32_t pos = TakeChunks(chunks, size, [&](auto chunk, std::uint32_t done) {
        out.Write(chunk.data(), chunk.size());
        progress.Moved(CheckedBelow2G(done), size);
        return true;
    });
    progress.Finish();
    out.Commit(size);
    ops.LogLine(LogTag::Compressed, streamAt, place.Path);
    return {pos == size, size};
}

// How far a raw copy reaches: the end of the last chunk the item needs, and whether every
// chunk's length word was there (where one is not, the copy takes what the archive holds).
struct TRawSpan {
    std::uint32_t DataAt = 0;
    std::uint64_t Count = 0;
    bool Whole = true;
};

// The stored bytes from chunk 1's data through the end of the last chunk the item needs, so
// that a one-chunk item's raw file is itself a valid "ZL02" file.
TRawSpan RawSpan(TInputFile& in, std::uint32_t offset, std::uint32_t size) {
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
    return {dataAt, chunks == 0 ? 0 : std::uint64_t(end) - dataAt, whole};
}

TItemWritten CopyRaw(TInputFile& in, TWindowOps& ops, std::uint32_t offset, std::uint32_t size,
                     const TOutputPlace& place, const TRunShare& share) {
    const TRawSpan span = RawSpan(in, offset, size);
    TItemProgress progress(ops, size, share, TItemBar::Still);
    const std::uint64_t copied =
        WriteRange(in, span.DataAt, span.Count, place, TShortRange::KeepWhatThereIs, progress);
    progress.Finish();
    ops.LogLine(LogTag::Compressed, offset + 4u, place.Path); // checked by RawSpan
    return {span.Whole && copied == span.Count, copied};
}

} // namespace

TItemWritten ExtractCompressed(TInputFile& in, TWindowOps& ops, TJobRunner& runner,
                               TChunkMemory& memory, std::uint32_t offset, std::uint32_t size,
                               const TOutputPlace& place, const TRunShare& share) {
    if (ops.RawCopy())
        return CopyRaw(in, ops, offset, size, place, share);
    return Decompress(in, ops, runner, memory, offset, size, place, share);
}

std::uint64_t RawCopySize(TInputFile& in, std::uint32_t offset, std::uint32_t size) {
    try {
        const TRawSpan span = RawSpan(in, offset, size);
        const std::uint64_t length = in.Length();
        return span.DataAt >= length ? 0 : std::min(span.Count, length - span.DataAt);
    } catch (const RunError&) {
        return 0; // the copy is refused before its file is made
    }
}

} // namespace dorvane
