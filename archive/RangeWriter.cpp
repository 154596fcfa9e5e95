// Writing a range of the archive's bytes to a file under its name.
#include "archive/RangeWriter.h"

#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/RangeCopy.h"

namespace dorvane {

std::uint64_t WriteRange(TInputFile& in, std::uint32_t at, std::uint64_t count,
                         const TOutputPlace& place, TShortRange shortRange) {
    in.Seek(at);
    TOutputFile out(place);
    const std::uint64_t copied = CopyRange(in, count, out);
    out.Commit(shortRange == TShortRange::PadWithZeros ? count : copied);
    return copied;
}

} // namespace dorvane
