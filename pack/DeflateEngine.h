// The seam to the compression library: one compressor making zlib streams at one level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dorvane {

// One compressor making zlib streams at one level, over libdeflate (DeflateEngineLibdeflate.cpp),
// on every system, so that the same input and level give the same bytes everywhere.
class TDeflateEngine {
public:
    // `level` lies in TDeflater's range, which is libdeflate's.
    explicit TDeflateEngine(int level);
    ~TDeflateEngine();
    TDeflateEngine(const TDeflateEngine&) = delete;
    TDeflateEngine& operator=(const TDeflateEngine&) = delete;

    // The most bytes the stream of `size` bytes can take.
    std::size_t Bound(std::size_t size) const;
    // Writes the stream of `data` at `out`, which has room for Bound(data.size()) bytes; returns
    // its length, 0 when the library failed.
    std::size_t Compress(std::span<const std::uint8_t> data, std::uint8_t* out);

private:
    void* State = nullptr;
};

} // namespace dorvane
