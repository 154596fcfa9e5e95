// Comparing a file with an item's stored bytes or inflated chunks, zero tails included.
#include "pack/ItemComparison.h"

#include "archive/Catalogue.h"
#include "archive/ChunkReadAhead.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace dorvane {

namespace {

// Whether the next bytes of `file` are `expected`.
bool Next(TInputFile& file, std::span<const std::uint8_t> expected) {
    while (!expected.empty()) {
        const auto part = file.Take(expected.size());
        if (part.empty() || std::memcmp(part.data(), expected.data(), part.size()) != 0)
            return false;
        expected = expected.subspan(part.size());
    }
    return true;
}

// Whether the next `count` bytes of `file` are zeros.
bool NextZeros(TInputFile& file, std::uint64_t count) {
    while (count > 0) {
        const auto part = file.Take(
            static_cast<std::size_t>(std::min<std::uint64_t>(count, TInputFile::BufferSize)));
        if (part.empty() || std::any_of(part.begin(), part.end(), [](auto b) { return b != 0; }))
            return false;
        count -= part.size();
    }
    return true;
}

bool HoldsStored(TInputFile& archive, const TItemRec& item, TInputFile& file) {
    CheckedIoValue(item.Size);
    archive.Seek(CheckedAdd(item.Offset, 4));
    std::uint64_t pos = 0;
    while (pos < item.Size) {
        const auto part = archive.Take(static_cast<std::size_t>(
            std::min<std::uint64_t>(item.Size - pos, TInputFile::BufferSize)));
        if (part.empty()) // the archive ends here: the rest unpacks as zeros
            return NextZeros(file, item.Size - pos);
        if (!Next(file, part))
            return false;
        pos += part.size();
    }
    return true;
}

// Chunk by chunk as unpacking takes them.
bool HoldsCompressed(TInputFile& archive, TJobRunner& runner, TChunkMemory& memory,
                     const TItemRec& item, TInputFile& file) {
    const std::uint32_t size = CheckedBelow2G(item.Size);
    archive.Seek(CheckedAdd(item.Offset, 4));
    TChunkReadAhead chunks(archive, runner, memory, size);
    bool same = true;
    const std::uint32_t pos = TakeChunks(
        chunks, size, [&](auto chunk, std::uint32_t) { return same = Next(file, chunk); });
    return same && NextZeros(file, size - pos);
}

} // namespace

bool HoldsItem(TInputFile& archive, TJobRunner& runner, TChunkMemory& memory, const TItemRec& item,
               TInputFile& file) {
    if (file.Length() != item.Size)
        return false;
    file.Seek(0);
    return item.Kind == KindStored ? HoldsStored(archive, item, file)
                                   : HoldsCompressed(archive, runner, memory, item, file);
}

} // namespace dorvane
