#include "pack/Deflater.h"

#include "platform/ByteReader.h"
#include "platform/RunError.h"

#include <cstring>
#include <libdeflate.h>
#include <new>

namespace dorvane {

namespace {

constexpr std::size_t HeaderSize(TZlForm form) {
    return form == TZlForm::Zl02 ? 8 : 4;
}

} // namespace

TDeflater::TDeflater(int level) {
    if (level < MinLevel || level > MaxLevel)
        throw RunError(ErrorText::RangeCheck);
    Compressor = libdeflate_alloc_compressor(level);
    if (Compressor == nullptr)
        throw std::bad_alloc();
}

TDeflater::~TDeflater() {
    libdeflate_free_compressor(Compressor);
}

std::size_t TDeflater::Bound(std::size_t size) const {
    return HeaderSize(TZlForm::Zl02) + libdeflate_zlib_compress_bound(Compressor, size);
}

std::size_t TDeflater::Block(std::span<const std::uint8_t> data, TZlForm form, std::uint8_t* out) {
    const std::size_t header = HeaderSize(form);
    std::memcpy(out, form == TZlForm::Zl02 ? "ZL02" : "ZL01", 4);
    if (form == TZlForm::Zl02) {
        // Blocks never hold 4 GiB: a ZL file holds less than 256 MiB, a chunk 64 KiB.
        StoreWord(out + 4, static_cast<std::uint32_t>(data.size()));
    }
    const std::size_t stream =
        libdeflate_zlib_compress(Compressor, data.data(), data.size(), out + header,
                                 libdeflate_zlib_compress_bound(Compressor, data.size()));
    // Room for the bound never runs short.
    if (stream == 0)
        throw RunError(ErrorText::RangeCheck);
    return header + stream;
}

} // namespace dorvane
