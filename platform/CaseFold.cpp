// Case folding of Latin and Cyrillic letters, on UTF-8 text.
#include "platform/CaseFold.h"

#include "platform/Utf8.h"

namespace dorvane {

char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) // Latin-1 capitals, the multiplication sign apart
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) // А to Я
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) // Ѐ to Џ
        return c + 0x50;
    if (c == 0x4C0) // palochka, whose small form stands at the block's end
        return 0x4CF;
    // The rest of the block pairs each capital with the small letter after it: at even code
    // points, but from U+04C1 to U+04CE at odd ones. U+0482 to U+0489 are signs and marks.
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF))
        return c | 1;
    if (c >= 0x4C1 && c <= 0x4CE)
        return (c & 1) != 0 ? c + 1 : c;
    return c;
}

void AppendFolded(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) { // the common case, a byte at a time
            const char b = text[i++];
            out += b >= 'A' && b <= 'Z' ? static_cast<char>(b + 0x20) : b;
            continue;
        }
        char32_t c = 0;
        const std::size_t length = Utf8Sequence(text, i, c);
        if (length == 0) {
            out += text[i++];
            continue;
        }
        AppendUtf8(out, FoldCase(c));
        i += length;
    }
}

} // namespace dorvane
