#pragma once

#include <functional>
#include <optional>
#include <string>

namespace dorvane {

// Runs one unpacking run. Returns nothing when it ended normally, otherwise the text of the
// error that ended it (a failed allocation reads "Out of memory").
std::optional<std::string> RunGuarded(const std::function<void()>& run);

} // namespace dorvane
