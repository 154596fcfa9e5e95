// How many processors this process may run on.
#pragma once

namespace dorvane {

// At least 1: the processors the system lets this process run on (a mask set with taskset or a
// container's set of processors counts; a quota of processor time does not), not every one the
// machine has.
unsigned ProcessorsAvailable();

} // namespace dorvane
