// The guard that turns whatever ended a run into the text the user is shown.
#include "run/RunGuard.h"

#include "platform/RunError.h"

#include <new>

namespace dorvane {

std::optional<TRunFailure> RunGuardedFailure(const std::function<void()>& run) {
    try {
        run();
        return std::nullopt;
    } catch (const RunError& e) {
        return TRunFailure{e.what(), e.FileName()};
    } catch (const std::bad_alloc&) {
        return TRunFailure{ErrorText::OutOfMemory, {}};
    } catch (const std::exception& e) {
        return TRunFailure{e.what(), {}};
    }
}

std::optional<std::string> RunGuarded(const std::function<void()>& run) {
    auto failure = RunGuardedFailure(run);
    if (!failure)
        return std::nullopt;
    return std::move(failure->Text);
}

} // namespace dorvane
