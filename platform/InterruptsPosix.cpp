// Signal handlers for Ctrl-C, SIGTERM and SIGHUP; SIGPIPE and SIGXFSZ ignored.
#include "platform/Interrupts.h"

#include <csignal>

namespace dorvane {

namespace {

extern "C" void OnInterrupt(int) {
    NoteInterrupt();
}

extern "C" void OnTerminate(int signal) {
    NoteAbort(signal);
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

} // namespace dorvane
