// The window operations on the Qt window's controls: how a run's log, status and progress show.
#pragma once

#include "window/ViewOps.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace dorvane {

// The window operations on the Qt window's controls; the options are read through the view.
class TFormOps final : public TViewOps {
public:
    // The controls a run shows its progress on.
    struct TControls {
        QPlainTextEdit* Log;
        QLabel* Status;
        QProgressBar* Progress;
        QLabel* Overall; // the status bar's field for the run as a whole
    };

    TFormOps(const TControls& controls, const TWindowView& view, const TRunner& runner)
        : TViewOps(view, runner), Controls(controls) {}

private:
    void Show(const TPending& pending) override;
    void LetEventsRun() override;

    TControls Controls;
};

} // namespace dorvane
