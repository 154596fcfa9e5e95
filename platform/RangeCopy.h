// Copying a range of the input file to the end of an output file.
#pragma once

#include <cstdint>

namespace dorvane {

class TInputFile;
class TOutputFile;

// Copies up to `count` bytes from the input's current position to the end of `out`, advancing
// the input; fewer only where the input ends. Returns the number copied.
std::uint64_t CopyRange(TInputFile& in, std::uint64_t count, TOutputFile& out);

} // namespace dorvane
