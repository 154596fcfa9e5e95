// The compressor over libdeflate.
#include "pack/DeflateEngine.h"

#include <libdeflate.h>
#include <new>

namespace dorvane {

namespace {

// The header keeps the state as void* so that it needs no libdeflate type.
libdeflate_compressor* Compressor(void* state) {
    return static_cast<libdeflate_compressor*>(state);
}

} // namespace

TDeflateEngine::TDeflateEngine(int level) : State(libdeflate_alloc_compressor(level)) {
    if (State == nullptr)
        throw std::bad_alloc();
}

TDeflateEngine::~TDeflateEngine() {
    libdeflate_free_compressor(Compressor(State));
}

std::size_t TDeflateEngine::Bound(std::size_t size) const {
    return libdeflate_zlib_compress_bound(Compressor(State), size);
}

// The limit given is the same Bound the caller sized `out` by. A result of 0 is no length:
// TDeflater::Block turns it into an error.
std::size_t TDeflateEngine::Compress(std::span<const std::uint8_t> data, std::uint8_t* out) {
    return libdeflate_zlib_compress(Compressor(State), data.data(), data.size(), out,
                                    Bound(data.size()));
}

} // namespace dorvane
