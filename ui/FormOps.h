#pragma once

#include "run/BufferedOps.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace dorvane {

// The window operations on the Qt window's controls.
class TFormOps final : public TBufferedOps {
public:
    // The controls a run reads and shows its progress on.
    struct TControls {
        QCheckBox* ShowAddr;
        QCheckBox* RawCopy;
        QPlainTextEdit* Log;
        QLabel* Status;
        QProgressBar* Progress;
        QLabel* Overall; // the status bar's field for the run as a whole
    };

    TFormOps(const TControls& controls, const TRunner& runner)
        : TBufferedOps(runner), Controls(controls) {}

    bool ShowAddr() override;
    bool RawCopy() override;

private:
    void Show(const TPending& pending) override;
    void LetEventsRun() override;

    TControls Controls;
};

} // namespace dorvane
