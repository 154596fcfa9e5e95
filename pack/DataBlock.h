// The data blocks repack appends to the copy of an archive, stored or in chunks.
#pragma once

#include <cstdint>
#include <string>

namespace dorvane {

class TChunkDeflater;
class TInputFile;
class TOutputFile;

// The most bytes an archive may hold: every position in it must be one the formats address.
inline constexpr std::uint64_t ArchiveMax = 0x80000000u;

namespace PackText {
inline constexpr const char* TooLargeForArchive = "Too large for the archive: 2 GiB or more";
} // namespace PackText

// Appends the first `size` bytes of `file` to the archive `out` as an item's data block: the
// word a reader skips, then the bytes as they are (stored) or as a chunk stream of "ZL02" blocks,
// one per 64 KiB (compressed). "Too large for the archive" when the archive would grow past what
// the formats address, and "Read beyond end of file" when the file ends short of `size`, name
// `filePath`; an error writing names no file. The chunks are compressed on every worker of
// `deflater`, and come out the same whatever their number.
void AppendStoredBlock(TOutputFile& out, std::uint32_t skipped, TInputFile& file,
                       const std::string& filePath, std::uint32_t size);
void AppendCompressedBlock(TOutputFile& out, std::uint32_t skipped, TInputFile& file,
                           const std::string& filePath, std::uint32_t size,
                           TChunkDeflater& deflater);

} // namespace dorvane
