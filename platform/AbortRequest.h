#pragma once

#include "platform/RunError.h"

namespace dorvane {

// A request to end the run at once (a second Ctrl-C, SIGTERM, SIGHUP), made from a signal
// handler and honoured at the next block written: the run unwinds, so that the file being
// written is dropped and everything logged so far stays.
void RequestAbort(int signal) noexcept; // async-signal-safe
// The signal that asked for the abort, 0 when none did.
int AbortSignal() noexcept;
void ClearAbortRequest() noexcept;

// What unwinds an aborted run.
class RunAborted : public RunError {
public:
    RunAborted() : RunError("Stopped") {}
};

// Raises RunAborted when an abort was requested.
void CheckAbort();

} // namespace dorvane
