// Paths on a POSIX system: '/' separates and names differ by case.
#include "platform/Paths.h"

namespace dorvane {

const char PathDelim = '/';
const std::string_view NameSeparators = "/";
const bool NamesIgnoreCase = false;

std::size_t LastSeparator(std::string_view path) {
    return path.rfind('/');
}

bool IsRootOnly(std::string_view path) {
    return path.empty();
}

std::string NameKey(std::string_view name) {
    return std::string(name);
}

} // namespace dorvane
