// Making ZL blocks (ZL01 or ZL02) at one compression level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace dorvane {

class TDeflateEngine;

// The two forms of a ZL file: "ZL01" and one zlib stream, or "ZL02", the unpacked length and one
// zlib stream. A compressed item's chunks are "ZL02" blocks.
enum class TZlForm { Zl01, Zl02 };

// Makes ZL blocks at one compression level, with one compressor kept for every block it makes.
class TDeflater {
public:
    static constexpr int MinLevel = 0; // stored, not compressed
    static constexpr int MaxLevel = 12;
    static constexpr int DefaultLevel = 9;

    // A level outside MinLevel to MaxLevel is a "Range check error".
    explicit TDeflater(int level);
    ~TDeflater();
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // The most bytes the block of `size` bytes can take.
    std::size_t Bound(std::size_t size) const;
    // Writes the block of `data` at `out`, which has room for Bound(data.size()) bytes; returns
    // its length.
    std::size_t Block(std::span<const std::uint8_t> data, TZlForm form, std::uint8_t* out);

private:
    std::unique_ptr<TDeflateEngine> Engine;
};

} // namespace dorvane
