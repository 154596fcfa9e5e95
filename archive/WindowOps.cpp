#include "archive/WindowOps.h"

#include <cstdio>

namespace dorvane {

std::string TWindowOps::AddrSuffix(std::uint32_t value) {
    if (!ShowAddr())
        return {};
    char text[16];
    std::snprintf(text, sizeof text, " [%08X]", static_cast<unsigned>(value));
    return text;
}

std::string ShownText(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

void TWindowOps::LogLine(std::string_view tag, std::uint32_t address, const std::string& path) {
    std::string line(tag);
    line += AddrSuffix(address);
    line += ": ";
    line += ShownText(path);
    Log(line);
}

} // namespace dorvane
