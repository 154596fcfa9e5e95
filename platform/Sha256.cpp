// What every system's SHA-256 shares: the digest's text.
#include "platform/Sha256.h"

namespace dorvane {

std::string HexText(const TSha256Digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digest.size());
    for (const std::uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace dorvane
