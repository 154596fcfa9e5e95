// The seam to the compression library: one compressor making zlib streams at one level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dorvane {

// One compressor making zlib streams at one level, from the library the system has
// (DeflateEngineLibdeflate.cpp, DeflateEngineZlib.cpp).
class TDeflateEngine {
public:
    // `level` lies in TDeflater's range; a library with fewer levels takes its nearest.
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
    // The level zlib takes at every call; libdeflate's compressor holds its own, and leaves
    // this unread.
    [[maybe_unused]] int Level = 0;
};

} // namespace dorvane
