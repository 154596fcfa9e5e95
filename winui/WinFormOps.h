#pragma once

#include "run/BufferedOps.h"

#include <windows.h>

#include <functional>
#include <string>

namespace dorvane::win {

// The window operations on the native window's controls.
class TWinFormOps final : public TBufferedOps {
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

    explicit TWinFormOps(const TRunner& runner) : TBufferedOps(runner) {}

    void Attach(TControls controls) { Controls = std::move(controls); }

    bool ShowAddr() override;
    bool RawCopy() override;

private:
    void Show(const TPending& pending) override;
    void LetEventsRun() override;

    TControls Controls;
};

} // namespace dorvane::win
