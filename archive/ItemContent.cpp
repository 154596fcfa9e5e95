// Reading an item's first bytes as unpacking would write them, and measuring its stored bytes.
#include "archive/ItemContent.h"

#include "archive/Catalogue.h"
#include "archive/ChunkReadAhead.h"
#include "archive/JobRunner.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/RunError.h"

#include <algorithm>

namespace dorvane {

namespace {

// The bytes of the archive from `at` on, as many as there are.
std::uint64_t HeldFrom(TInputFile& in, std::uint64_t at) {
    const std::uint64_t length = in.Length();
    return at >= length ? 0 : length - at;
}

// As ExtractStored reads it: the same checks, in the same order, then the bytes.
TItemRead StoredContent(TInputFile& in, std::uint32_t offset, std::uint32_t size,
                        std::uint64_t limit, const TOnItemBytes& onBytes) {
    CheckedIoValue(size);
    const std::uint32_t dataAt = CheckedAdd(offset, 4);
    in.Seek(dataAt);
    TItemRead read;
    const std::uint64_t wanted = std::min<std::uint64_t>(size, limit);
    while (read.Held < wanted) {
        const std::span<const std::uint8_t> bytes = in.Take(static_cast<std::size_t>(
            std::min<std::uint64_t>(TInputFile::BufferSize, wanted - read.Held)));
        if (bytes.empty())
            break;
        onBytes(bytes);
        read.Held += bytes.size();
    }
    // Whether unpacking pads the file does not depend on the limit: the archive's length tells.
    if (HeldFrom(in, dataAt) < size) {
        read.Damaged = true;
        read.Error = ErrorText::ReadBeyondEof;
    }
    return read;
}

// As ExtractCompressed inflates it, through the same read-ahead and chunk rules; the read-ahead
// is told the item ends at the limit, so that it reads no chunk past the one reaching it, while
// each chunk is still inflated with the room unpacking gives it.
TItemRead CompressedContent(TInputFile& in, std::uint32_t offset, std::uint32_t size,
                            std::uint64_t limit, TJobRunner& runner, TChunkMemory& memory,
                            const TOnItemBytes& onBytes) {
    CheckedBelow2G(size);
    in.Seek(CheckedAdd(offset, 4));
    const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, limit));
    TItemRead read;
    if (wanted == 0)
        return read;
    std::uint32_t pos = 0;
    {
        TChunkReadAhead chunks(in, runner, memory, wanted);
        pos = TakeChunks(chunks, size, [&](auto chunk, std::uint32_t done) {
            const std::size_t keep = std::min<std::size_t>(chunk.size(), wanted - read.Held);
            onBytes(chunk.first(keep));
            read.Held += keep;
            return done < wanted;
        });
    }
    // Below the limit, the chunks ended because one yielded nothing: unpacking's BAD.
    if (pos < wanted) {
        read.Damaged = true;
        read.Error = ErrorText::DamagedData;
    }
    return read;
}

} // namespace

TItemRead ReadItemContent(TInputFile& in, std::uint32_t offset, std::uint32_t size,
                          TItemKindClass kind, std::uint64_t limit, TJobRunner& runner,
                          TChunkMemory& memory, const TOnItemBytes& onBytes) {
    switch (kind) {
    case TItemKindClass::Stored:
        return StoredContent(in, offset, size, limit, onBytes);
    case TItemKindClass::Compressed:
        return CompressedContent(in, offset, size, limit, runner, memory, onBytes);
    default:
        return {};
    }
}

TItemStart ReadItemStart(TInputFile& in, std::uint32_t offset, std::uint32_t size,
                         TItemKindClass kind, std::size_t limit) {
    TJobRunner runner(UsableCores(2));
    TChunkMemory memory;
    TItemStart start;
    const TItemRead read =
        ReadItemContent(in, offset, size, kind, limit, runner, memory, [&](auto bytes) {
            start.Bytes.insert(start.Bytes.end(), bytes.begin(), bytes.end());
        });
    start.Held = start.Bytes.size();
    start.Damaged = read.Damaged;
    start.Error = read.Error;
    // The missing tail as unpacking writes it.
    if (read.Damaged)
        start.Bytes.resize(std::min<std::uint64_t>(size, limit), 0);
    return start;
}

std::uint64_t PackedSize(TInputFile& in, std::uint32_t offset, std::uint32_t size,
                         TItemKindClass kind) {
    const std::uint64_t streamAt = std::uint64_t(offset) + 4;
    switch (kind) {
    case TItemKindClass::Stored:
        return std::min<std::uint64_t>(size, HeldFrom(in, streamAt));
    case TItemKindClass::Compressed: {
        // The chunks a whole item takes, by their length words alone: a row of the window asks
        // for this, and inflating a large item to learn it would hold the window up.
        const std::uint64_t length = in.Length();
        const std::uint64_t chunks = (std::uint64_t(size) + ChunkOutMax - 1) / ChunkOutMax;
        std::uint64_t at = streamAt;
        for (std::uint64_t k = 0; k < chunks && at + 4 <= length && at < Limit2G; ++k) {
            in.Seek(static_cast<std::uint32_t>(at));
            std::uint32_t declared = 0;
            in.ReadWordTolerant(declared);
            at += 4 + std::uint64_t(declared);
        }
        return std::min(at, length) - std::min(streamAt, length);
    }
    default:
        return 0;
    }
}

} // namespace dorvane
