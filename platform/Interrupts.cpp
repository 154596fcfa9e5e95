// The stop and abort requests a command-line run gets, and the abort check.
#include "platform/Interrupts.h"

#include <csignal>

namespace dorvane {

namespace {

volatile std::sig_atomic_t Stop = 0;
volatile std::sig_atomic_t Abort = 0;

} // namespace

void NoteInterrupt() noexcept {
    if (Stop != 0)
        Abort = SIGINT; // the second request: end now, but unwinding
    Stop = 1;
}

void NoteAbort(int signal) noexcept {
    Abort = signal;
}

bool StopRequested() noexcept {
    return Stop != 0;
}

int AbortSignal() noexcept {
    return Abort;
}

void CheckAbort() {
    if (Abort != 0)
        throw RunAborted();
}

} // namespace dorvane
