// What writing one file item left: whether it is whole, and its length.
#pragma once

#include <cstdint>

namespace dorvane {

// What writing one file item left: whether it came out whole, and how long its file is.
struct TItemWritten {
    bool Complete = true;
    std::uint64_t Bytes = 0;
};

} // namespace dorvane
