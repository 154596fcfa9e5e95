#include "run/RunGuard.h"

#include "platform/RunError.h"

#include <new>

namespace dorvane {

std::optional<std::string> RunGuarded(const std::function<void()>& run) {
    try {
        run();
        return std::nullopt;
    } catch (const RunError& e) {
        return std::string(e.what());
    } catch (const std::bad_alloc&) {
        return std::string(ErrorText::OutOfMemory);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

} // namespace dorvane
