// The bounds-checked reader every field of an archive's records is read through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dorvane {

// Reads little-endian fields out of a block of bytes, in order. Every read is checked against
// the block's end; a short one raises "Read beyond end of file".
class TByteReader {
public:
    explicit TByteReader(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

    std::uint32_t Word();
    std::span<const std::uint8_t> Take(std::size_t count);
    std::size_t Remaining() const { return Bytes.size() - At; }

private:
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
};

// The little-endian word at the start of `bytes`, which must hold at least four.
inline std::uint32_t LoadWord(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// Stores `word` little-endian in the four bytes at `bytes`.
inline void StoreWord(std::uint8_t* bytes, std::uint32_t word) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

} // namespace dorvane
