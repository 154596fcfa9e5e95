// Unpacking one stored item: its bytes copied to its file.
#pragma once

#include "archive/ItemProgress.h"
#include "archive/ItemWritten.h"

#include <cstdint>
#include <string>

namespace dorvane {

class TInputFile;
class TWindowOps;
struct TOutputPlace;

// Writes one stored item: `size` bytes from offset + 4 of the archive to `place`, and its
// "FILE" line. The file is always `size` bytes long: where the archive ended first, its missing
// tail is zeros and it is not complete. The item's bar follows the bytes written, and every
// TItemProgress::Step of them go to `share` and let the front end's events through.
TItemWritten ExtractStored(TInputFile& in, TWindowOps& ops, std::uint32_t offset,
                           std::uint32_t size, const TOutputPlace& place, const TRunShare& share);

} // namespace dorvane
