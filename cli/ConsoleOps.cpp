#include "cli/ConsoleOps.h"

#include "platform/OutputFile.h"

#include <unistd.h>

namespace dorvane {

namespace {

volatile std::sig_atomic_t StopRequests = 0;

extern "C" void OnInterrupt(int) {
    if (StopRequests > 0) {
        // Second request: leave no half-written new file behind, and end now.
        TOutputFile::RemovePartialFileNow();
        ::_exit(130);
    }
    StopRequests = 1;
}

} // namespace

TConsoleOps::TConsoleOps(bool showAddr, bool raw, std::FILE* log, bool logIsTerminal,
                         std::FILE* status)
    : Addr(showAddr), Raw(raw), LogOut(log), LogIsTerminal(logIsTerminal), StatusOut(status) {}

std::string TConsoleOps::ForTerminal(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

TConsoleOps::~TConsoleOps() {
    ClearStatus();
}

void TConsoleOps::InstallInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
}

bool TConsoleOps::Interrupted() {
    return StopRequests != 0;
}

bool TConsoleOps::Stopped() {
    return Interrupted();
}

void TConsoleOps::Log(const std::string& line) {
    if (Shown)
        ClearStatus();
    if (LogIsTerminal) {
        const std::string shown = ForTerminal(line);
        std::fwrite(shown.data(), 1, shown.size(), LogOut);
    } else {
        std::fwrite(line.data(), 1, line.size(), LogOut);
    }
    std::fputc('\n', LogOut);
}

void TConsoleOps::SetStatusText(const std::string& text) {
    Status = text;
    Redraw(text.empty());
}

void TConsoleOps::SetProgressMax(std::uint32_t max) {
    Max = max;
}

void TConsoleOps::SetProgressPos(std::uint32_t pos) {
    Pos = pos;
    Redraw(false);
}

void TConsoleOps::ClearStatus() {
    if (StatusOut == nullptr || !Shown)
        return;
    std::fputs("\r\x1b[K", StatusOut);
    std::fflush(StatusOut);
    Shown = false;
}

void TConsoleOps::Redraw(bool force) {
    if (StatusOut == nullptr)
        return;
    // A terminal redrawn for every one of 100,000 items would cost more than the items.
    auto now = std::chrono::steady_clock::now();
    if (!force && now - LastDraw < std::chrono::milliseconds(100))
        return;
    LastDraw = now;
    std::fflush(LogOut); // log lines first, so that the status line stays last
    std::string line = "\r\x1b[K";
    if (Max > 0 && Pos > 0)
        line += std::to_string(static_cast<unsigned>(std::uint64_t(Pos) * 100 / Max)) + "% ";
    std::string shown = ForTerminal(Status);
    constexpr std::size_t Width = 70;
    if (shown.size() > Width) // keep the end of the path, where the name is
        shown = "..." + shown.substr(shown.size() - Width);
    line += shown;
    std::fputs(line.c_str(), StatusOut);
    std::fflush(StatusOut);
    Shown = !Status.empty() || (Max > 0 && Pos > 0);
}

} // namespace dorvane
