#pragma once

#include "archive/WindowOps.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace dorvane {

class TRunner;

// The window operations on the window's controls. Log lines, status text and progress are kept
// here and handed to the controls a few times a second, and always when a run ends or a dialog
// opens: redrawing the window after each of 100,000 small items would cost more than the items.
// For the same reason window events are let through between items every few milliseconds
// rather than after every item.
class TFormOps : public TWindowOps {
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

    // `runner` is the window's: its stop request is the one the logic reads.
    TFormOps(const TControls& controls, const TRunner& runner)
        : Controls(controls), Runner(runner) {}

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
    void FlushSoon();

    TControls Controls;
    const TRunner& Runner;
    QStringList PendingLines;
    std::optional<QString> PendingStatus;
    std::optional<std::uint32_t> PendingMax;
    std::optional<std::uint32_t> PendingPos;
    std::optional<TRunProgress> PendingRun;
    QElapsedTimer SinceFlush;
    QElapsedTimer SincePump;
};

} // namespace dorvane
