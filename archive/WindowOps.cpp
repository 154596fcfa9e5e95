// The front end's interface, shared parts: log lines, address suffixes and names shown safely.
#include "archive/WindowOps.h"

#include "platform/Utf8.h"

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
        const std::size_t length = Utf8Sequence(text, i, c);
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
