// An error as the one line standard error shows it, naming its file.
#pragma once

#include <string>

namespace dorvane {

// A selected path that no item of the archive matched.
inline constexpr const char* NotFoundText = "Not found in archive";

// An error as standard error shows it: "dorvane-cli: FILE: TEXT" when it concerns a file or
// folder, "dorvane-cli: TEXT" otherwise, with the error box's full stop, as one line.
std::string ErrorLine(const std::string& text, const std::string& file);

} // namespace dorvane
