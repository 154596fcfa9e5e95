// Measuring where an item's data block ends, its chunks inflated to know.
#include "archive/DataBlockEnd.h"

#include "archive/Catalogue.h"
#include "archive/ChunkReadAhead.h"
#include "decompress/zemt.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace dorvane {

namespace {

std::uint64_t ChunkStreamEnd(TInputFile& in, const TItemRec& item, std::uint64_t length) {
    std::uint64_t at = std::uint64_t(item.Offset) + 4;
    std::uint64_t end = at;
    // A raw copy takes as many chunks as full ones would make the item; decompression takes
    // them until the item is full or one yields nothing (it refuses a size of 2^31 or more
    // before reading anything).
    const std::uint64_t rawChunks =
        item.Size < Limit2G ? (item.Size + ChunkOutMax - 1) / ChunkOutMax : 0;
    bool inflating = item.Size > 0 && item.Size < Limit2G;
    std::uint32_t pos = 0;
    std::vector<std::uint8_t> chunk;
    const auto room = std::make_unique_for_overwrite<std::uint8_t[]>(ChunkOutMax);
    for (std::uint64_t taken = 0; inflating || taken < rawChunks; ++taken) {
        if (at >= Limit2G)
            break; // unpacking stops with an error here
        if (at + 4 > length) {
            // The archive ends where unpacking reads on: whatever comes after it would be read.
            end = std::max(end, at + 4);
            break;
        }
        in.Seek(static_cast<std::uint32_t>(at));
        std::uint32_t declared = 0;
        in.ReadWordTolerant(declared);
        end = std::max(end, at + 4);
        if (declared >= Limit2G)
            break; // unpacking stops with an error here
        end = std::max(end, at + 4 + declared);
        if (inflating) {
            chunk.resize(std::min(declared, ChunkReadMax));
            const auto got =
                static_cast<std::uint32_t>(in.ReadTolerant(chunk.data(), chunk.size()));
            const std::uint32_t result = ZEMT_ZLib_UnCompress2(
                room.get(), std::min(ChunkOutMax, item.Size - pos), chunk.data(), got);
            pos += result;
            inflating = result > 0 && pos < item.Size;
        }
        at += 4 + std::uint64_t(declared);
    }
    return end;
}

} // namespace

std::uint64_t DataBlockEnd(TInputFile& in, const TItemRec& item) {
    if (item.Kind == KindStored)
        return std::uint64_t(item.Offset) + 4 + item.Size;
    return ChunkStreamEnd(in, item, in.Length());
}

} // namespace dorvane
