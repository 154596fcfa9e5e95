// Paths on Windows: '\' and '/' separate, drives, and names equal whatever their case.
#include "platform/Paths.h"

#include "platform/TextWindows.h"

#include <windows.h>

namespace dorvane {

const char PathDelim = '\\';
const std::string_view NameSeparators = "\\/";
const bool NamesIgnoreCase = true;

std::size_t LastSeparator(std::string_view path) {
    // The system takes '/' as a separator too, and a drive's name ends at ':'.
    return path.find_last_of("\\/:");
}

bool IsRootOnly(std::string_view path) {
    // "" (the root of the current drive, its separator removed), "C:", and "\\server\share".
    if (path.empty() || (path.size() == 2 && path[1] == ':'))
        return true;
    if (path.size() > 2 && (path[0] == '\\' || path[0] == '/') &&
        (path[1] == '\\' || path[1] == '/')) {
        const std::size_t server = path.find_first_of("\\/", 2);
        return server != std::string_view::npos &&
               path.find_first_of("\\/", server + 1) == std::string_view::npos;
    }
    return false;
}

std::string NameKey(std::string_view name) {
    std::wstring wide = Wide(name);
    if (wide.empty())
        return {};
    // Upper case by the file system's rules (not a language's), one unit for one.
    std::wstring upper(wide.size(), L'\0');
    const int size = static_cast<int>(wide.size());
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, upper.data(),
                        size, nullptr, nullptr, 0) != size)
        return std::string(name);
    return Utf8(upper);
}

} // namespace dorvane
