// The guard that turns whatever ended a run into the user's text.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace dorvane {

// The error that ended a run: its text, and the file it concerns when the run named one.
struct TRunFailure {
    std::string Text;
    std::string File;
};

// Runs one unpacking run. Returns nothing when it ended normally, otherwise the error that
// ended it (a failed allocation reads "Out of memory").
std::optional<TRunFailure> RunGuardedFailure(const std::function<void()>& run);

// The same, the error's text only.
std::optional<std::string> RunGuarded(const std::function<void()>& run);

} // namespace dorvane
