// The bounds-checked reader every field of an archive's records is read through.
#include "platform/ByteReader.h"

#include "platform/RunError.h"

namespace dorvane {

std::span<const std::uint8_t> TByteReader::Take(std::size_t count) {
    if (count > Remaining())
        throw RunError(ErrorText::ReadBeyondEof);
    auto part = Bytes.subspan(At, count);
    At += count;
    return part;
}

std::uint32_t TByteReader::Word() {
    return LoadWord(Take(4).data());
}

} // namespace dorvane
