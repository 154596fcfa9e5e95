// The console's window operations: the log on standard output, the status line on error.
#include "cli/ConsoleOps.h"

#include "cli/StatusLine.h"
#include "platform/Console.h"
#include "platform/Interrupts.h"
#include "platform/RunError.h"

#include <cerrno>

namespace dorvane {

TConsoleOps::TConsoleOps(bool showAddr, bool raw, std::FILE* log, std::FILE* status)
    : Addr(showAddr), Raw(raw), LogOut(log), StatusOut(status),
      LogOnScreen(status != nullptr && IsTerminal(log)) {}

TConsoleOps::~TConsoleOps() {
    ClearStatus();
}

bool TConsoleOps::Stopped() {
    return Gone || StopRequested() || AbortSignal() != 0;
}

void TConsoleOps::Log(const std::string& line) {
    if (Gone)
        return;
    // A log line on the status line's screen must not run on from it; a log that goes elsewhere
    // leaves the status line standing.
    if (Shown && LogOnScreen)
        ClearStatus();
    errno = 0;
    std::fwrite(line.data(), 1, line.size(), LogOut);
    std::fputc('\n', LogOut);
    if (std::ferror(LogOut))
        LogFailed(dorvane::ReaderGone(errno));
}

bool TConsoleOps::FlushLog() {
    if (Gone)
        return false;
    errno = 0;
    if (std::fflush(LogOut) == 0 && !std::ferror(LogOut))
        return true;
    if (QuietClose && dorvane::ReaderGone(errno))
        Gone = true;
    return false;
}

void TConsoleOps::LogFailed(bool readerGone) {
    // A reader that took what it wanted and left ends a run that only reports, quietly; every
    // other run's log is the record of what it wrote, and a log nobody reads any more ends the
    // run rather than going on unseen.
    if (QuietClose && readerGone) {
        Gone = true;
        return;
    }
    throw RunError(LogWriteError);
}

void TConsoleOps::SetStatusText(const std::string& text) {
    // An emptied text (a group's walk ended) waits for the next redraw like any other: forced,
    // it would take the path off the line at every group's end.
    Status = text;
    Redraw();
}

void TConsoleOps::SetProgressMax(std::uint32_t max) {
    Max = max;
}

void TConsoleOps::SetProgressPos(std::uint32_t pos) {
    Pos = pos;
    Redraw();
}

void TConsoleOps::SetRunProgress(const TRunProgress& progress) {
    Run = progress;
    Redraw();
}

void TConsoleOps::ClearStatus() {
    if (StatusOut == nullptr || !Shown)
        return;
    std::fputs("\r\x1b[K", StatusOut);
    std::fflush(StatusOut);
    Shown = false;
}

void TConsoleOps::Redraw() {
    if (StatusOut == nullptr)
        return;
    // A terminal redrawn for every one of 100,000 items would cost more than the items.
    auto now = std::chrono::steady_clock::now();
    if (now - LastDraw < std::chrono::milliseconds(100))
        return;
    LastDraw = now;
    FlushLog(); // log lines first, so that the status line stays last
    // Asked at every redraw: the terminal may have been resized since.
    const std::size_t width = TerminalWidth(StatusOut);
    const std::string line = StatusLine(ProgressText(Run, Max, Pos), ShownText(Status),
                                        width > 0 ? width : DefaultTerminalWidth);
    std::fputs(("\r\x1b[K" + line).c_str(), StatusOut);
    std::fflush(StatusOut);
    Shown = !line.empty();
}

} // namespace dorvane
