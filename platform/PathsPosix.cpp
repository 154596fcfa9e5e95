#include "platform/Paths.h"

namespace dorvane {

const char PathDelim = '/';
const std::string_view NameSeparators = "/";

std::size_t LastSeparator(std::string_view path) {
    return path.rfind('/');
}

bool IsRootOnly(std::string_view path) {
    return path.empty();
}

} // namespace dorvane
