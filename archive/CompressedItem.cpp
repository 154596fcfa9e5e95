#include "archive/CompressedItem.h"

#include "core/WindowOps.h"
#include "decompress/zemt.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace dorvane {

namespace {

// A chunk stands for at most 64 KiB, so its zlib stream is a little over that at the most;
// what a longer declared length holds past this is never needed and is not read into memory.
constexpr std::uint32_t ChunkReadMax = 16u << 20;

// The next chunk of the stream at the input's position: its length word and as much of its
// bytes as the archive holds (a word cut short by the archive's end counts as 0).
struct TChunk {
    std::span<const std::uint8_t> Bytes;
    std::vector<std::uint8_t> Spill; // holds chunks too long for the input's buffer
};

void ReadChunk(TInputFile& in, TChunk& chunk) {
    std::uint32_t length = 0;
    in.ReadWordTolerant(length);
    CheckedIoValue(length);
    const std::uint32_t wanted = std::min(length, ChunkReadMax);
    if (wanted <= TInputFile::BufferSize) {
        chunk.Bytes = in.Take(wanted);
    } else {
        chunk.Spill.resize(wanted);
        chunk.Spill.resize(in.ReadTolerant(chunk.Spill.data(), wanted));
        chunk.Bytes = chunk.Spill;
    }
    in.Skip(length - wanted);
}

bool Decompress(TInputFile& in, TWindowOps& ops, std::uint32_t offset, std::uint32_t size,
                const std::string& path) {
    CheckedBelow2G(size);
    ops.SetProgressMax(size);
    ops.SetProgressPos(0);
    const std::uint32_t streamAt = CheckedAdd(offset, 4);
    in.Seek(streamAt);
    TOutputFile out(path);
    auto block = std::make_unique_for_overwrite<std::uint8_t[]>(ChunkOutMax);
    TChunk chunk;

    std::uint32_t pos = 0;
    std::uint32_t last = 1;
    while (pos < size && last > 0) {
        ReadChunk(in, chunk);
        // The room never reaches past the item's size, so a chunk that would is refused whole.
        const std::uint32_t room = std::min(ChunkOutMax, size - pos);
        last = ZEMT_ZLib_UnCompress2(block.get(), room, chunk.Bytes.data(),
                                     static_cast<std::uint32_t>(chunk.Bytes.size()));
        pos = CheckedAdd(pos, last);
        out.Write(block.get(), last);
        ops.SetProgressPos(CheckedBelow2G(pos));
    }
    ops.SetProgressPos(0);
    out.Commit(size);
    ops.LogLine(LogTag::Compressed, streamAt, path);
    return pos == size;
}

// The stored bytes from chunk 1's data through the end of the last chunk the item needs, so
// that a one-chunk item's raw file is itself a valid "ZL02" file.
bool CopyRaw(TInputFile& in, TWindowOps& ops, std::uint32_t offset, std::uint32_t size,
             const std::string& path) {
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

    in.Seek(dataAt);
    TOutputFile out(path);
    const std::uint64_t copied = out.CopyFrom(in, count);
    out.Commit(out.Written());
    ops.LogLine(LogTag::Compressed, streamAt, path);
    return whole && copied == count;
}

} // namespace

bool ExtractCompressed(TInputFile& in, TWindowOps& ops, std::uint32_t offset, std::uint32_t size,
                       const std::string& path) {
    if (ops.RawCopy())
        return CopyRaw(in, ops, offset, size, path);
    return Decompress(in, ops, offset, size, path);
}

} // namespace dorvane
