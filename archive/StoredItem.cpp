// Unpacking one stored item and logging its line.
#include "archive/StoredItem.h"

#include "archive/RangeWriter.h"
#include "archive/WindowOps.h"
#include "platform/Checked.h"
#include "platform/OutputFile.h"

namespace dorvane {

// Copies the item's bytes through WriteRange and logs its line only once the file is committed.
TItemWritten ExtractStored(TInputFile& in, TWindowOps& ops, std::uint32_t offset,
                           std::uint32_t size, const TOutputPlace& place, const TRunShare& share) {
    CheckedIoValue(size);
    const std::uint32_t dataAt = CheckedAdd(offset, 4);
    TItemProgress progress(ops, size, share);
    const std::uint64_t copied =
        WriteRange(in, dataAt, size, place, TShortRange::PadWithZeros, progress);
    progress.Finish();
    ops.LogLine(LogTag::File, dataAt, place.Path);
    // With size 100 and only 60 bytes left in the archive, copied is 60 and the first value false.
    return {copied == size, size};
}

} // namespace dorvane
