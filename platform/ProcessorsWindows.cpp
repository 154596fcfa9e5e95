// The processors Windows gives this process.
#include "platform/Processors.h"

#include <algorithm>
#include <thread>

namespace dorvane {

unsigned ProcessorsAvailable() {
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace dorvane
