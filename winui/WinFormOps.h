// The window operations on the native window's controls: how a run's log, status and progress
// show.
#pragma once

#include "window/ViewOps.h"

#include <windows.h>

#include <functional>
#include <string>

namespace dorvane::win {

// The window operations on the native window's controls; the options are read through the view.
class TWinFormOps final : public TViewOps {
public:
    // The controls a run shows its progress on, and what lets the window's pending messages
    // through.
    struct TControls {
        HWND Log = nullptr;
        HWND Status = nullptr; // its first part is the item at hand, its second the whole run
        HWND Progress = nullptr;
        std::function<void()> Pump;
    };

    TWinFormOps(const TWindowView& view, const TRunner& runner) : TViewOps(view, runner) {}

    void Attach(TControls controls) { Controls = std::move(controls); }

private:
    void Show(const TPending& pending) override;
    void LetEventsRun() override;

    TControls Controls;
};

} // namespace dorvane::win
