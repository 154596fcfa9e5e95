#include "archive/StoredItem.h"

#include "archive/WindowOps.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

namespace dorvane {

bool ExtractStored(TInputFile& in, TWindowOps& ops, std::uint32_t offset, std::uint32_t size,
                   const TOutputPlace& place) {
    CheckedIoValue(size);
    const std::uint32_t dataAt = CheckedAdd(offset, 4);
    in.Seek(dataAt);
    TOutputFile out(place);
    const std::uint64_t copied = out.CopyFrom(in, size);
    out.Commit(size);
    ops.LogLine(LogTag::File, dataAt, place.Path);
    return copied == size;
}

} // namespace dorvane
