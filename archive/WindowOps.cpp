#include "archive/WindowOps.h"

#include <cstdio>
#include <string_view>

namespace dorvane {

std::string TWindowOps::AddrSuffix(std::uint32_t value) {
    if (!ShowAddr())
        return {};
    char text[16];
    std::snprintf(text, sizeof text, " [%08X]", static_cast<unsigned>(value));
    return text;
}

namespace {

// The length of the UTF-8 sequence at text[at] and its code point; 0 where none starts there
// (a stray byte, a cut or overlong sequence, a surrogate, a value past the last code point).
std::size_t Sequence(std::string_view text, std::size_t at, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    if ((length == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) ||
        (length == 4 && (c < 0x10000 || c > 0x10FFFF)))
        return 0;
    return length;
}

// C0, DEL and C1: what a terminal may take as a command rather than a character.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

} // namespace

std::string ShownText(std::string text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = Sequence(text, i, c);
        if (length == 0) {
            // Not UTF-8: a terminal may then read it in a one-byte code page, where every byte is
            // a character of its own.
            for (char& b : text)
                if (IsControl(static_cast<unsigned char>(b)))
                    b = '?';
            return text;
        }
        if (IsControl(c))
            shown += '?';
        else
            shown.append(text, i, length);
        i += length;
    }
    return shown;
}

void TWindowOps::LogLine(std::string_view tag, std::uint32_t address, const std::string& path) {
    std::string line(tag);
    line += AddrSuffix(address);
    line += ": ";
    line += ShownText(path);
    Log(line);
}

} // namespace dorvane
