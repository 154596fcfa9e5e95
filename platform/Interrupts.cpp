#include "platform/Interrupts.h"

#include <csignal>

namespace dorvane {

namespace {

volatile std::sig_atomic_t Stop = 0;
volatile std::sig_atomic_t Abort = 0;

extern "C" void OnInterrupt(int) {
    if (Stop != 0)
        Abort = SIGINT; // the second request: end now, but unwinding
    Stop = 1;
}

extern "C" void OnTerminate(int signal) {
    Abort = signal;
}

} // namespace

void InstallInterruptHandlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = OnInterrupt;
    sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = OnTerminate;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sa.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &sa, nullptr);
    sigaction(SIGXFSZ, &sa, nullptr);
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
