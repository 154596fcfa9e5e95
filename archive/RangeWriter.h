// Writing a range of the archive's bytes to a file, padded or not where the archive ends early.
#pragma once

#include <cstdint>

namespace dorvane {

class TInputFile;
class TItemProgress;
struct TOutputPlace;

// What a file written from a range of the archive is made to, where the archive ends early:
// the range's full length (the missing tail zeros), or just what was there.
enum class TShortRange { PadWithZeros, KeepWhatThereIs };

// Writes `count` bytes of the archive from `at` to `place`, the file committed under its name,
// in slices of TItemProgress::Step, each reported to `progress` as the bytes written so far of
// `count`. Returns how many the archive held.
std::uint64_t WriteRange(TInputFile& in, std::uint32_t at, std::uint64_t count,
                         const TOutputPlace& place, TShortRange shortRange,
                         TItemProgress& progress);

} // namespace dorvane
