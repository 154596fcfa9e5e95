// Making ZL blocks with one compressor kept for every block.
#include "pack/Deflater.h"

#include "pack/DeflateEngine.h"

#include "platform/ByteReader.h"
#include "platform/RunError.h"

#include <cstring>

namespace dorvane {

namespace {

constexpr std::size_t HeaderSize(TZlForm form) {
    return form == TZlForm::Zl02 ? 8 : 4;
}

} // namespace

TDeflater::TDeflater(int level) {
    if (level < MinLevel || level > MaxLevel)
        throw RunError(ErrorText::RangeCheck);
    Engine = std::make_unique<TDeflateEngine>(level);
}

TDeflater::~TDeflater() = default;

std::size_t TDeflater::Bound(std::size_t size) const {
    return HeaderSize(TZlForm::Zl02) + Engine->Bound(size);
}

std::size_t TDeflater::Block(std::span<const std::uint8_t> data, TZlForm form, std::uint8_t* out) {
    const std::size_t header = HeaderSize(form);
    std::memcpy(out, form == TZlForm::Zl02 ? "ZL02" : "ZL01", 4);
    if (form == TZlForm::Zl02) {
        // Blocks never hold 4 GiB: a ZL file holds less than 256 MiB, a chunk 64 KiB.
        StoreWord(out + 4, static_cast<std::uint32_t>(data.size()));
    }
    const std::size_t stream = Engine->Compress(data, out + header);
    // Room for the bound never runs short.
    if (stream == 0)
        throw RunError(ErrorText::RangeCheck);
    return header + stream;
}

} // namespace dorvane
