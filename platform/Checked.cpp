// Checked arithmetic on positions, sizes and counts, raising the run's overflow errors.
#include "platform/Checked.h"

#include "platform/RunError.h"

#include <cerrno>

namespace dorvane {

std::uint32_t CheckedAdd(std::uint32_t a, std::uint32_t b) {
    std::uint32_t sum = 0;
    // Only a wrap past 32 bits is caught: 0x7FFFFFFF + 1 passes, though CheckedBelow2G would
    // refuse that sum.
    if (__builtin_add_overflow(a, b, &sum))
        throw RunError(ErrorText::IntegerOverflow);
    return sum;
}

std::uint32_t CheckedBelow2G(std::uint32_t v) {
    if (v >= Limit2G)
        throw RunError(ErrorText::RangeCheck);
    return v;
}

void CheckedSlot(std::uint64_t v, std::uint64_t max) {
    // `max` itself passes, so for a table it is the last index, not the count.
    if (v > max)
        throw RunError(ErrorText::RangeCheck);
}

void RaiseIoValueOutOfRange() {
    RaiseIoError(EINVAL);
}

std::uint32_t CheckedIoValue(std::uint32_t v) {
    // 0x7FFFFFFF is the last value accepted.
    if (v >= Limit2G)
        RaiseIoValueOutOfRange();
    return v;
}

} // namespace dorvane
