#pragma once

#include "archive/WindowOps.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace dorvane {
class TRunner;
}

namespace dorvane::win {

// The window operations on the window's controls. Log lines, status text and progress are kept
// here and handed to the controls a few times a second, and always when a run ends or a dialog
// opens: redrawing the window after each of 100,000 small items would cost more than the items.
// For the same reason window messages are let through between items every few milliseconds
// rather than after every item.
class TWinFormOps : public TWindowOps {
public:
    // The controls a run reads and shows its progress on, and what lets the window's pending
    // messages through.
    struct TControls {
        HWND ShowAddr = nullptr;
        HWND RawCopy = nullptr;
        HWND Log = nullptr;
        HWND Status = nullptr; // its first part is the item at hand, its second the whole run
        HWND Progress = nullptr;
        std::function<void()> Pump;
    };

    // `runner` is the window's: its stop request is the one the logic reads.
    explicit TWinFormOps(const TRunner& runner) : Runner(runner) {}

    void Attach(TControls controls) { Controls = std::move(controls); }

    void Log(const std::string& line) override;
    bool ShowAddr() override;
    void SetStatusText(const std::string& text) override;
    void SetProgressMax(std::uint32_t max) override;
    void SetProgressPos(std::uint32_t pos) override;
    bool RawCopy() override;
    void PumpEvents() override;
    bool Stopped() override;
    void SetRunProgress(const TRunProgress& progress) override;

    // Puts everything pending on the controls now.
    void Flush();

private:
    using TClock = std::chrono::steady_clock;
    void FlushSoon();

    const TRunner& Runner;
    TControls Controls;
    std::wstring PendingLines; // joined by line breaks
    bool LinesPending = false;
    std::optional<std::string> PendingStatus;
    std::optional<std::uint32_t> PendingMax;
    std::optional<std::uint32_t> PendingPos;
    std::optional<TRunProgress> PendingRun;
    std::optional<TClock::time_point> LastFlush;
    std::optional<TClock::time_point> LastPump;
};

// Adds `lines` (joined by "\r\n") as new last lines of a multi-line edit box, which scrolls to
// them; nothing is kept for undo.
void AppendLines(HWND edit, const std::wstring& lines);

} // namespace dorvane::win
