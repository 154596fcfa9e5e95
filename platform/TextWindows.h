// Converting between the program's UTF-8 and the UTF-16 of Windows' calls.
#pragma once

#include <string>
#include <string_view>

namespace dorvane {

// The program speaks UTF-8; the system's calls take UTF-16. Invalid UTF-8 becomes U+FFFD.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

} // namespace dorvane
