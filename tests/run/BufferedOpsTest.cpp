// The buffered window operations: what is kept, when it is handed on, and the stop request.
#include "run/BufferedOps.h"
#include "run/Runner.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace dorvane;

namespace {

// Window operations whose "controls" are a record of what was shown.
class TShownOps final : public TBufferedOps {
public:
    using TBufferedOps::TBufferedOps;
    using TBufferedOps::TPending;

    bool ShowAddr() override { return false; }
    bool RawCopy() override { return false; }

    std::vector<TPending> Shown;
    int EventRuns = 0;
    std::function<void()> WhileShowing; // once, from inside the next Show

private:
    void Show(const TPending& pending) override {
        Shown.push_back(pending);
        if (auto act = std::exchange(WhileShowing, {}))
            act();
    }
    void LetEventsRun() override { ++EventRuns; }
};

struct TWindow {
    TShownOps Ops{Runs};
    TRunner Runs{Ops};
};

std::vector<std::string> AllLines(const TShownOps& ops) {
    std::vector<std::string> lines;
    for (const auto& shown : ops.Shown)
        lines.insert(lines.end(), shown.Lines.begin(), shown.Lines.end());
    return lines;
}

// The first change is shown at once; whatever the pace, Flush leaves nothing behind: every
// line once and in order, the latest status and progress last; a Flush with nothing new shows
// nothing.
TEST(BufferedOps, FlushHandsOverEverythingOnceAndTheLatestValuesLast) {
    TWindow w;
    w.Ops.Log("first");
    ASSERT_EQ(w.Ops.Shown.size(), 1u);
    EXPECT_EQ(w.Ops.Shown[0].Lines, std::vector<std::string>{"first"});

    for (int i = 0; i < 100; ++i) {
        w.Ops.Log("line " + std::to_string(i));
        w.Ops.SetStatusText("item " + std::to_string(i));
        w.Ops.SetProgressMax(100);
        w.Ops.SetProgressPos(static_cast<std::uint32_t>(i));
        w.Ops.SetRunProgress({.Counted = true, .FilesDone = static_cast<std::uint32_t>(i)});
    }
    w.Ops.Flush();
    std::vector<std::string> expected{"first"};
    for (int i = 0; i < 100; ++i)
        expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(AllLines(w.Ops), expected);
    const auto& last = w.Ops.Shown.back();
    ASSERT_TRUE(last.Status && last.Pos && last.Run);
    EXPECT_EQ(*last.Status, "item 99");
    EXPECT_EQ(*last.Pos, 99u);
    EXPECT_EQ(last.Run->FilesDone, 99u);

    const std::size_t shows = w.Ops.Shown.size();
    w.Ops.Flush();
    ASSERT_EQ(w.Ops.Shown.size(), shows + 1);
    const auto& empty = w.Ops.Shown.back();
    EXPECT_TRUE(empty.Lines.empty());
    EXPECT_FALSE(empty.Status || empty.Max || empty.Pos || empty.Run);
}

// Showing may let the window's events through, and one of them may log: that line is shown
// next, not lost.
TEST(BufferedOps, ALineLoggedWhileShowingComesNext) {
    TWindow w;
    w.Ops.WhileShowing = [&] { w.Ops.Log("logged meanwhile"); };
    w.Ops.Log("first");
    w.Ops.Flush();
    EXPECT_EQ(AllLines(w.Ops), (std::vector<std::string>{"first", "logged meanwhile"}));
}

// Events are let through from the first pump on; the stop request read is the runner's.
TEST(BufferedOps, PumpingLetsEventsRunAndStoppedIsTheRunners) {
    TWindow w;
    w.Ops.PumpEvents();
    EXPECT_EQ(w.Ops.EventRuns, 1);
    EXPECT_EQ(w.Ops.Stopped(), w.Runs.Stopped());
}

} // namespace
