#pragma once

#include <cstdint>
#include <string>

namespace dorvane {

class TInputFile;
class TWindowOps;
struct TOutputPlace;

// Writes one stored item: `size` bytes from offset + 4 of the archive to `place`, and its
// "FILE" line. Returns false when the archive ended first: the file is still `size` bytes long, its
// missing tail zeros.
bool ExtractStored(TInputFile& in, TWindowOps& ops, std::uint32_t offset, std::uint32_t size,
                   const TOutputPlace& place);

} // namespace dorvane
