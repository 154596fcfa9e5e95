#include "decompress/zemt.h"

#include <cstring>
#include <libdeflate.h>
#include <memory>

namespace {

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One decompressor per thread, made on first use: allocating one per call costs more than
// inflating a small chunk.
libdeflate_decompressor* ThreadDecompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> d(
        libdeflate_alloc_decompressor());
    return d.get();
}

bool HasSignature(const void* src, uint32_t srcLen, const char* signature, uint32_t header) {
    return src != nullptr && srcLen >= header && std::memcmp(src, signature, 4) == 0;
}

uint32_t Inflate(void* dest, uint32_t room, const unsigned char* in, uint32_t inLen, bool exact) {
    libdeflate_decompressor* d = ThreadDecompressor();
    if (d == nullptr || (dest == nullptr && room > 0))
        return 0;
    std::size_t produced = 0;
    libdeflate_result rc =
        libdeflate_zlib_decompress(d, in, inLen, dest, room, exact ? nullptr : &produced);
    if (rc != LIBDEFLATE_SUCCESS)
        return 0;
    return exact ? room : static_cast<uint32_t>(produced);
}

} // namespace

extern "C" uint32_t ZEMT_ZLib_UnCompress(void* dest, uint32_t room, const void* src,
                                         uint32_t srcLen) {
    if (!HasSignature(src, srcLen, "ZL01", 4))
        return 0;
    return Inflate(dest, room, static_cast<const unsigned char*>(src) + 4, srcLen - 4, false);
}

extern "C" uint32_t ZEMT_ZLib_UnCompress2(void* dest, uint32_t room, const void* src,
                                          uint32_t srcLen) {
    if (!HasSignature(src, srcLen, "ZL02", 8))
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(src);
    uint32_t declared = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 |
                        uint32_t(bytes[7]) << 24;
    if (declared > room)
        return 0;
    return Inflate(dest, declared, bytes + 8, srcLen - 8, true);
}
