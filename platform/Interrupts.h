// The stop and abort requests that reach a command-line run as signals or console events.
#pragma once

#include "platform/RunError.h"

namespace dorvane {

// The requests that reach a command-line run as signals. The first Ctrl-C asks for a stop
// before the next item; a second one, SIGTERM or SIGHUP ask for an abort, honoured at the next
// block written: the run unwinds, so that the file being written is dropped and everything
// logged so far stays. SIGPIPE and SIGXFSZ are ignored, so that a closed log pipe and a file
// size limit take the ordinary error path.
void InstallInterruptHandlers();

bool StopRequested() noexcept;
// The signal that asked for the abort, 0 when none did.
int AbortSignal() noexcept;

// What the system's handlers record, safe to call from a signal handler: a Ctrl-C (a second
// one asks for the abort), and an abort asked for by `signal`.
void NoteInterrupt() noexcept;
void NoteAbort(int signal) noexcept;

// What unwinds an aborted run.
class RunAborted : public RunError {
public:
    RunAborted() : RunError("Stopped") {}
};

// Raises RunAborted when an abort was requested.
void CheckAbort();

} // namespace dorvane
