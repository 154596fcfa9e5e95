#pragma once

#include "core/WindowOps.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

namespace dorvane {

// The window operations on a terminal: log lines on standard output, the current path and
// progress on one self-updating line of standard error when that is a terminal, Ctrl-C as the
// stop request.
class TConsoleOps : public TWindowOps {
public:
    // `logIsTerminal`: the log goes to a terminal, where names from an archive must not be able
    // to send it control sequences.
    TConsoleOps(bool showAddr, bool raw, std::FILE* log, bool logIsTerminal, std::FILE* status);
    ~TConsoleOps() override;

    void Log(const std::string& line) override;
    bool ShowAddr() override { return Addr; }
    void SetStatusText(const std::string& text) override;
    void SetProgressMax(std::uint32_t max) override;
    void SetProgressPos(std::uint32_t pos) override;
    bool RawCopy() override { return Raw; }
    void PumpEvents() override {}
    bool Stopped() override;

    // Clears the status line, if one is shown.
    void ClearStatus();

    // Installs the Ctrl-C handler: the first press asks for a stop, the second ends at once.
    static void InstallInterruptHandler();
    static bool Interrupted();

    // The text with control characters shown as '?', for a terminal.
    static std::string ForTerminal(std::string text);

private:
    void Redraw(bool force);

    bool Addr;
    bool Raw;
    std::FILE* LogOut;
    bool LogIsTerminal;
    std::FILE* StatusOut; // null when standard error is not a terminal
    std::string Status;
    std::uint32_t Max = 0;
    std::uint32_t Pos = 0;
    bool Shown = false;
    std::chrono::steady_clock::time_point LastDraw{};
};

} // namespace dorvane
