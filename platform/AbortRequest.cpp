/*
 * Notes the latest signal in a flag that a signal handler may write, for the run to poll and throw
 * RunAborted.
 */
#include "platform/AbortRequest.h"

#include <csignal>

namespace dorvane {

namespace {
volatile std::sig_atomic_t Requested = 0;
} // namespace

void RequestAbort(int signal) noexcept {
    Requested = signal;
}

int AbortSignal() noexcept {
    return Requested;
}

void ClearAbortRequest() noexcept {
    Requested = 0;
}

void CheckAbort() {
    if (Requested != 0)
        throw RunAborted();
}

} // namespace dorvane
