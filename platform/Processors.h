// How many processors this process may run on.
#pragma once

namespace dorvane {

// At least 1: the processors the system lets this process use (a mask set with taskset, or a
// container's share, counts), not every one the machine has.
unsigned ProcessorsAvailable();

} // namespace dorvane
