#include "platform/Interrupts.h"

#include <csignal>
#include <windows.h>

namespace dorvane {

namespace {

// Runs on a thread of its own that the system starts: it only records the request.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT) {
        NoteInterrupt();
        return TRUE;
    }
    // Ctrl-Break, the console closed, the user logging off: end at the next block, as for a
    // termination request elsewhere.
    NoteAbort(SIGTERM);
    return TRUE;
}

} // namespace

void InstallInterruptHandlers() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

} // namespace dorvane
