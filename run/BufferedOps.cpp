// Window operations that keep a run's lines, status and progress and hand them on now and then.
#include "run/BufferedOps.h"

#include "run/Runner.h"

#include <utility>

namespace dorvane {

namespace {
constexpr auto FlushInterval = std::chrono::milliseconds(50);
// Window events are let through at most this often, between items and inside large ones: a
// person cannot tell 5 ms, while asking the system for events after each of 100,000 small items
// costs seconds.
constexpr auto PumpInterval = std::chrono::milliseconds(5);
} // namespace

void TBufferedOps::Log(const std::string& line) {
    Pending.Lines.push_back(line);
    FlushSoon();
}

void TBufferedOps::SetStatusText(const std::string& text) {
    Pending.Status = text;
    FlushSoon();
}

void TBufferedOps::SetProgressMax(std::uint32_t max) {
    Pending.Max = max;
    FlushSoon();
}

void TBufferedOps::SetProgressPos(std::uint32_t pos) {
    Pending.Pos = pos;
    FlushSoon();
}

void TBufferedOps::SetRunProgress(const TRunProgress& progress) {
    Pending.Run = progress;
    FlushSoon();
}

void TBufferedOps::PumpEvents() {
    const auto now = TClock::now();
    if (LastPump && now - *LastPump < PumpInterval)
        return;
    LastPump = now;
    FlushSoon();
    LetEventsRun();
}

bool TBufferedOps::Stopped() {
    return Runner.Stopped();
}

void TBufferedOps::FlushSoon() {
    if (!LastFlush || TClock::now() - *LastFlush >= FlushInterval)
        Flush();
}

void TBufferedOps::Flush() {
    LastFlush = TClock::now();
    // Taken out first: showing may let events through, and a new line must not be lost then.
    const TPending pending = std::exchange(Pending, {});
    Show(pending);
}

} // namespace dorvane
