// Raising the run's errors, the free-space text, and an error's text as the user sees it.
#include "platform/RunError.h"

#include <iterator>

namespace dorvane {

void RaiseIoError(int code) {
    throw RunError("I/O error " + std::to_string(code));
}

void RaiseNoRoom(std::uint64_t needed, std::uint64_t free, const std::string& folder) {
    std::string need = DiskSize(needed), have = DiskSize(free);
    // Rounded alike, they would read as if it fitted: in bytes, the difference shows.
    if (need == have) {
        need = std::to_string(needed) + " bytes";
        have = std::to_string(free) + " bytes";
    }
    throw RunError("Not enough free space: the files need " + need + ", " + have + " is free",
                   folder);
}

std::string DiskSize(std::uint64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    std::size_t unit = 0;
    // In tenths of the unit, rounded: 1.5 GiB, not 1.4999.
    std::uint64_t whole = bytes;
    while (unit + 1 < std::size(units) && whole >= 1024 * 1024) {
        whole /= 1024;
        ++unit;
    }
    const std::uint64_t tenths = (whole * 10 + 512) / 1024;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[unit];
}

void RaiseIncomplete(unsigned count) {
    throw RunError("Incomplete files: " + std::to_string(count));
}

std::string DisplayText(const std::string& text) {
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        return text + ".";
    return text;
}

} // namespace dorvane
