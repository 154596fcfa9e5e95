// The compressor over zlib, for the Windows build.
#include "pack/DeflateEngine.h"

#include <algorithm>
#include <zlib.h>

namespace dorvane {

// zlib's levels end at 9: the higher ones take its best.
TDeflateEngine::TDeflateEngine(int level) : Level(std::min(level, Z_BEST_COMPRESSION)) {}

TDeflateEngine::~TDeflateEngine() = default;

std::size_t TDeflateEngine::Bound(std::size_t size) const {
    return compressBound(static_cast<uLong>(size));
}

std::size_t TDeflateEngine::Compress(std::span<const std::uint8_t> data, std::uint8_t* out) {
    auto length = static_cast<uLongf>(Bound(data.size()));
    if (compress2(out, &length, data.data(), static_cast<uLong>(data.size()), Level) != Z_OK)
        return 0;
    return length;
}

} // namespace dorvane
