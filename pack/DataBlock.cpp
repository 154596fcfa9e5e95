// Appending a file to the copy of an archive as a stored block or as ZL02 chunks.
#include "pack/DataBlock.h"

#include "archive/ChunkReadAhead.h"
#include "pack/ChunkDeflater.h"
#include "platform/ByteReader.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/RunError.h"

#include <algorithm>

namespace dorvane {

namespace {

// The word goes through a byte buffer so that StoreWord alone settles its layout in the archive.
void WriteWord(TOutputFile& out, std::uint32_t word) {
    std::uint8_t bytes[4];
    StoreWord(bytes, word);
    out.Write(bytes, sizeof bytes);
}

// The first test keeps ArchiveMax - more from wrapping below zero. An archive of 0x7FFFFFFC bytes
// refuses 5 more, as only 0x7FFFFFFB would leave room for them.
void CheckRoom(const TOutputFile& out, std::uint64_t more, const std::string& filePath) {
    if (more > ArchiveMax || out.Length() > ArchiveMax - more)
        throw RunError(PackText::TooLargeForArchive, filePath);
}

} // namespace

void AppendStoredBlock(TOutputFile& out, std::uint32_t skipped, TInputFile& file,
                       const std::string& filePath, std::uint32_t size) {
    // Widened before the 4 is added: in 32 bits a size of 0xFFFFFFFE would wrap to 2 and pass.
    CheckRoom(out, 4 + std::uint64_t(size), filePath);
    WriteWord(out, skipped);
    // The system may copy all, some or none of the bytes; the loop goes on from where it stopped.
    std::uint64_t done = out.AppendInSystem(file, 0, size);
    file.Seek(static_cast<std::uint32_t>(done));
    while (done < size) {
        const auto part = file.Take(
            static_cast<std::size_t>(std::min<std::uint64_t>(size - done, TInputFile::BufferSize)));
        // Without this a file that shrank would keep the loop going for ever, as done would no
        // longer grow.
        if (part.empty())
            throw RunError(ErrorText::ReadBeyondEof, filePath);
        out.Write(part.data(), part.size());
        done += part.size();
    }
}

void AppendCompressedBlock(TOutputFile& out, std::uint32_t skipped, TInputFile& file,
                           const std::string& filePath, std::uint32_t size,
                           TChunkDeflater& deflater) {
    // Only the skipped word is counted here, since the packed length is not known yet. Each chunk
    // is checked as it comes, so a refusal can follow chunks already written.
    CheckRoom(out, 4, filePath);
    WriteWord(out, skipped);
    file.Seek(0);
    deflater.Stream(
        size,
        [&](std::uint8_t* piece, std::uint32_t count) {
            NamingFile(filePath, [&] { file.ReadStrict(piece, count); });
        },
        [&](const std::uint8_t* chunk, std::size_t length) {
            CheckRoom(out, length, filePath);
            out.Write(chunk, length);
        });
}

} // namespace dorvane
