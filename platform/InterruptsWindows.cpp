// The console's Ctrl-C, Ctrl-Break and close events as stop and abort requests.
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
    if (event == CTRL_BREAK_EVENT)
        return TRUE;
    // For the others the system ends the process as soon as this returns: waiting here lets
    // the run unwind and drop the file it was writing first (the system waits a few seconds).
    ::Sleep(INFINITE);
    return TRUE;
}

} // namespace

void InstallInterruptHandlers() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

} // namespace dorvane
