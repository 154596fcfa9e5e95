// zemt's two exported calls: the ZL01 and ZL02 headers checked, the stream inflated.
#include "decompress/zemt.h"

#include "decompress/Inflate.h"

#include <cstring>

namespace {

// Checks the length before reading the signature, so that both calls can then subtract the header
// size without wrapping below zero. The rest goes to Inflate, whose result is returned unchanged.
bool HasSignature(const void* src, uint32_t srcLen, const char* signature, uint32_t header) {
    return src != nullptr && srcLen >= header && std::memcmp(src, signature, 4) == 0;
}

} // namespace

extern "C" uint32_t ZEMT_ZLib_UnCompress(void* dest, uint32_t room, const void* src,
                                         uint32_t srcLen) {
    if (!HasSignature(src, srcLen, "ZL01", 4))
        return 0;
    return zemt::Inflate(dest, room, static_cast<const unsigned char*>(src) + 4, srcLen - 4, false);
}

extern "C" uint32_t ZEMT_ZLib_UnCompress2(void* dest, uint32_t room, const void* src,
                                          uint32_t srcLen) {
    if (!HasSignature(src, srcLen, "ZL02", 8))
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(src);
    // Low byte first on every host: 00 02 00 00 gives 512. The casts keep the shifts unsigned.
    uint32_t declared = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 |
                        uint32_t(bytes[7]) << 24;
    if (declared > room)
        return 0;
    // Passing the declared length as the room makes Inflate demand exactly that many bytes, even
    // in a larger buffer.
    return zemt::Inflate(dest, declared, bytes + 8, srcLen - 8, true);
}
