#include "archive/StoredItem.h"

#include "core/WindowOps.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

namespace dorvane {

bool ExtractStored(TInputFile& in, TWindowOps& ops, std::uint32_t offset, std::uint32_t size,
                   const std::string& path) {
    CheckedIoValue(size);
    const std::uint32_t dataAt = CheckedAdd(offset, 4);
    in.Seek(dataAt);
    TOutputFile out(path);
    const std::uint64_t copied = out.CopyFrom(in, size);
    out.Commit(size);
    ops.LogLine(LogTag::File, dataAt, path);
    return copied == size;
}

} // namespace dorvane
