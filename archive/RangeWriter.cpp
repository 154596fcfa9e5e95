// Writing a range of the archive's bytes to a file under its name.
#include "archive/RangeWriter.h"

#include "archive/ItemProgress.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/RangeCopy.h"

#include <algorithm>

namespace dorvane {

std::uint64_t WriteRange(TInputFile& in, std::uint32_t at, std::uint64_t count,
                         const TOutputPlace& place, TShortRange shortRange,
                         TItemProgress& progress) {
    in.Seek(at);
    TOutputFile out(place);
    // Slice by slice, the system's copy included, so that a large item gives way now and then.
    std::uint64_t copied = 0;
    while (copied < count) {
        const std::uint64_t slice = std::min(count - copied, TItemProgress::Step);
        const std::uint64_t got = CopyRange(in, slice, out);
        copied += got;
        progress.Moved(copied, count);
        if (got < slice)
            break; // the archive ends here
    }
    out.Commit(shortRange == TShortRange::PadWithZeros ? count : copied);
    return copied;
}

} // namespace dorvane
