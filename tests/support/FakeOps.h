// TFakeOps: window operations that record what a run asks, for the tests to check.
#pragma once

#include "archive/WindowOps.h"

#include <functional>
#include <string>
#include <vector>

namespace dorvane::test {

// Window operations that record what the logic asks, for tests to check. `OnPump` lets a test
// act between items (ask for a stop, tick a box) the way a user would.
class TFakeOps : public TWindowOps {
public:
    bool Addr = false;
    bool Raw = false;
    bool StopFlag = false;
    std::function<void(TFakeOps&)> OnPump;

    std::vector<std::string> Lines;
    std::vector<std::string> Statuses;
    std::vector<std::uint32_t> ProgressMax;
    std::vector<std::uint32_t> ProgressPos;
    // Each run-progress report, and how many lines had been logged when it came.
    struct TRunReport {
        TRunProgress Progress;
        std::size_t LinesBefore = 0;
    };
    std::vector<TRunReport> RunReports;
    int Pumps = 0;

    void Log(const std::string& line) override { Lines.push_back(line); }
    bool ShowAddr() override { return Addr; }
    void SetStatusText(const std::string& text) override { Statuses.push_back(text); }
    void SetProgressMax(std::uint32_t max) override { ProgressMax.push_back(max); }
    void SetProgressPos(std::uint32_t pos) override { ProgressPos.push_back(pos); }
    bool RawCopy() override { return Raw; }
    void PumpEvents() override {
        ++Pumps;
        if (OnPump)
            OnPump(*this);
    }
    bool Stopped() override { return StopFlag; }
    void SetRunProgress(const TRunProgress& progress) override {
        RunReports.push_back({progress, Lines.size()});
    }
};

} // namespace dorvane::test
