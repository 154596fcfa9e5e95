// Window operations that keep a run's lines, status and progress for a window to show.
#pragma once

#include "archive/WindowOps.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dorvane {

class TRunner;

// Window operations that keep log lines, status text and progress and hand them to a window's
// controls a few times a second, and always on Flush (when a run ends or a dialog opens):
// redrawing the window after each of 100,000 small items would cost more than the items. For the
// same reason window events are let through every few milliseconds rather than after every item
// (or every few megabytes of a large one). Each window says how it shows what is pending and lets
// its events through.
class TBufferedOps : public TWindowOps {
public:
    // `runner` is the window's: its stop request is the one the logic reads.
    explicit TBufferedOps(const TRunner& runner) : Runner(runner) {}

    void Log(const std::string& line) final;
    void SetStatusText(const std::string& text) final;
    void SetProgressMax(std::uint32_t max) final;
    void SetProgressPos(std::uint32_t pos) final;
    void SetRunProgress(const TRunProgress& progress) final;
    void PumpEvents() final;
    bool Stopped() final;

    // Puts everything pending on the controls now.
    void Flush();

protected:
    // What changed since the controls were last given it; only the latest value of each.
    struct TPending {
        std::vector<std::string> Lines;
        std::optional<std::string> Status;
        std::optional<std::uint32_t> Max;
        std::optional<std::uint32_t> Pos;
        std::optional<TRunProgress> Run;
    };

    // Puts `pending` on the window's controls.
    virtual void Show(const TPending& pending) = 0;
    // Lets the window's pending events through.
    virtual void LetEventsRun() = 0;

    // A progress value as the windows' bars take it: they count in int.
    static int BarValue(std::uint32_t value) {
        return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX));
    }

private:
    using TClock = std::chrono::steady_clock;
    void FlushSoon();

    const TRunner& Runner;
    TPending Pending;
    std::optional<TClock::time_point> LastFlush;
    std::optional<TClock::time_point> LastPump;
};

} // namespace dorvane
