// Copying a range of the input to an output file, inside the system where it can.
#include "platform/RangeCopy.h"

#include "platform/InputFile.h"
#include "platform/OutputFile.h"

#include <algorithm>

namespace dorvane {

std::uint64_t CopyRange(TInputFile& in, std::uint64_t count, TOutputFile& out) {
    std::uint64_t copied = 0;
    // Long runs go file to file inside the system; short ones, and whatever the system declines
    // to copy that way, through the input's buffer, which usually already holds them.
    if (count >= TInputFile::BufferSize) {
        copied = out.AppendInSystem(in, in.Position(), count);
        in.Skip(copied);
    }
    while (copied < count) {
        const auto part = in.Take(static_cast<std::size_t>(
            std::min<std::uint64_t>(count - copied, TInputFile::BufferSize)));
        if (part.empty())
            break;
        out.Write(part.data(), part.size());
        copied += part.size();
    }
    return copied;
}

} // namespace dorvane
