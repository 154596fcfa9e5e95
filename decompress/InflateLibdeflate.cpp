// Inflating a zlib stream into a bounded room with libdeflate.
#include "decompress/Inflate.h"

#include <libdeflate.h>
#include <memory>

namespace zemt {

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

} // namespace

std::uint32_t Inflate(void* dest, std::uint32_t room, const unsigned char* in, std::uint32_t inLen,
                      bool exact) {
    libdeflate_decompressor* d = ThreadDecompressor();
    if (d == nullptr || (dest == nullptr && room > 0))
        return 0;
    std::size_t produced = 0;
    libdeflate_result rc =
        libdeflate_zlib_decompress(d, in, inLen, dest, room, exact ? nullptr : &produced);
    if (rc != LIBDEFLATE_SUCCESS)
        return 0;
    return exact ? room : static_cast<std::uint32_t>(produced);
}

} // namespace zemt
