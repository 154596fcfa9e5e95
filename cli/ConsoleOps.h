// TConsoleOps: the window operations of a command-line run.
#pragma once

#include "archive/WindowOps.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace dorvane {

inline constexpr const char* LogWriteError = "Cannot write the log to standard output";

// The window operations on a terminal: log lines on standard output, the current path and
// progress on one self-updating line of standard error when that is a terminal (fitted to its
// width), Ctrl-C as the stop request.
class TConsoleOps : public TWindowOps {
public:
    TConsoleOps(bool showAddr, bool raw, std::FILE* log, std::FILE* status);

    // A log whose reader has gone (a pipe closed early, as `| head` does) stops the run quietly
    // instead of ending it with an error: for runs that only report, and whose reader has taken
    // what it wanted.
    void EndQuietlyWhenClosed() { QuietClose = true; }
    // The log's reader went away and the run was stopped for it.
    bool ReaderGone() const { return Gone; }
    // Writes out the log held back; false when that failed (ReaderGone tells whether quietly).
    bool FlushLog();
    ~TConsoleOps() override;

    void Log(const std::string& line) override;
    bool ShowAddr() override { return Addr; }
    void SetStatusText(const std::string& text) override;
    void SetProgressMax(std::uint32_t max) override;
    void SetProgressPos(std::uint32_t pos) override;
    bool RawCopy() override { return Raw; }
    void PumpEvents() override {}
    bool Stopped() override;
    void SetRunProgress(const TRunProgress& progress) override;

    // Clears the status line, if one is shown.
    void ClearStatus();

private:
    void Redraw();

    // Takes a failed write of the log: a reader gone ends a quiet run, anything else raises.
    void LogFailed(bool readerGone);

    bool Addr;
    bool Raw;
    bool QuietClose = false;
    bool Gone = false;
    std::FILE* LogOut;
    std::FILE* StatusOut; // null when standard error is not a terminal
    bool LogOnScreen;     // the log goes to a terminal too
    std::string Status;
    std::uint32_t Max = 0;
    std::uint32_t Pos = 0;
    std::optional<TRunProgress> Run; // an archive run's, once counted
    bool Shown = false;
    std::chrono::steady_clock::time_point LastDraw{};
};

} // namespace dorvane
