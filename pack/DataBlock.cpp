// Appending a file to the copy of an archive as a stored block or as ZL02 chunks.
#include "pack/DataBlock.h"

#include "archive/ChunkReadAhead.h"
#include "pack/Deflater.h"
#include "platform/ByteReader.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/RunError.h"

#include <algorithm>
#include <memory>

namespace dorvane {

namespace {

void WriteWord(TOutputFile& out, std::uint32_t word) {
    std::uint8_t bytes[4];
    StoreWord(bytes, word);
    out.Write(bytes, sizeof bytes);
}

void CheckRoom(const TOutputFile& out, std::uint64_t more, const std::string& filePath) {
    if (more > ArchiveMax || out.Length() > ArchiveMax - more)
        throw RunError(PackText::TooLargeForArchive, filePath);
}

} // namespace

void AppendStoredBlock(TOutputFile& out, std::uint32_t skipped, TInputFile& file,
                       const std::string& filePath, std::uint32_t size) {
    CheckRoom(out, 4 + std::uint64_t(size), filePath);
    WriteWord(out, skipped);
    std::uint64_t done = out.AppendInSystem(file, 0, size);
    file.Seek(static_cast<std::uint32_t>(done));
    while (done < size) {
        const auto part = file.Take(
            static_cast<std::size_t>(std::min<std::uint64_t>(size - done, TInputFile::BufferSize)));
        if (part.empty())
            throw RunError(ErrorText::ReadBeyondEof, filePath);
        out.Write(part.data(), part.size());
        done += part.size();
    }
}

void AppendCompressedBlock(TOutputFile& out, std::uint32_t skipped, TInputFile& file,
                           const std::string& filePath, std::uint32_t size, TDeflater& deflater) {
    CheckRoom(out, 4, filePath);
    WriteWord(out, skipped);
    const std::size_t bound = deflater.Bound(ChunkOutMax);
    // The chunk's length word goes just before it.
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(4 + bound);
    const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(ChunkOutMax);
    file.Seek(0);
    for (std::uint32_t done = 0; done < size;) {
        const std::uint32_t count = std::min(ChunkOutMax, size - done);
        NamingFile(filePath, [&] { file.ReadStrict(piece.get(), count); });
        const std::size_t length =
            deflater.Block({piece.get(), count}, TZlForm::Zl02, block.get() + 4);
        StoreWord(block.get(), static_cast<std::uint32_t>(length));
        CheckRoom(out, 4 + length, filePath);
        out.Write(block.get(), 4 + length);
        done += count;
    }
}

} // namespace dorvane
