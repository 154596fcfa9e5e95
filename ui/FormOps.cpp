#include "ui/FormOps.h"

#include "run/RunTexts.h"
#include "run/Runner.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace dorvane {

namespace {
constexpr qint64 FlushIntervalMs = 50;
// Window events are let through between items at most this often: a person cannot tell 5 ms,
// while asking the system for events after each of 100,000 small items costs seconds.
constexpr qint64 PumpIntervalMs = 5;
} // namespace

void TFormOps::Log(const std::string& line) {
    PendingLines.push_back(QString::fromStdString(line));
    FlushSoon();
}

bool TFormOps::ShowAddr() {
    return Controls.ShowAddr->isChecked();
}

void TFormOps::SetStatusText(const std::string& text) {
    PendingStatus = QString::fromStdString(text);
    FlushSoon();
}

void TFormOps::SetProgressMax(std::uint32_t max) {
    PendingMax = max;
    FlushSoon();
}

void TFormOps::SetProgressPos(std::uint32_t pos) {
    PendingPos = pos;
    FlushSoon();
}

bool TFormOps::RawCopy() {
    return Controls.RawCopy->isChecked() && Controls.RawCopy->isEnabled();
}

void TFormOps::PumpEvents() {
    if (SincePump.isValid() && SincePump.elapsed() < PumpIntervalMs)
        return;
    SincePump.start();
    FlushSoon();
    QApplication::processEvents();
}

void TFormOps::SetRunProgress(const TRunProgress& progress) {
    PendingRun = progress;
    FlushSoon();
}

bool TFormOps::Stopped() {
    return Runner.Stopped();
}

void TFormOps::FlushSoon() {
    if (!SinceFlush.isValid() || SinceFlush.elapsed() >= FlushIntervalMs)
        Flush();
}

void TFormOps::Flush() {
    SinceFlush.start();
    if (!PendingLines.isEmpty()) {
        Controls.Log->appendPlainText(PendingLines.join(QLatin1Char('\n')));
        PendingLines.clear();
    }
    if (PendingStatus) {
        Controls.Status->setText(*PendingStatus);
        PendingStatus.reset();
    }
    if (PendingMax) {
        // A bar whose maximum is 0 shows Qt's busy animation; an empty item is an empty bar.
        Controls.Progress->setMaximum(std::max<int>(1, static_cast<int>(*PendingMax)));
        PendingMax.reset();
    }
    if (PendingPos) {
        Controls.Progress->setValue(static_cast<int>(*PendingPos));
        PendingPos.reset();
    }
    if (PendingRun) {
        Controls.Overall->setText(QString::fromStdString(OverallText(*PendingRun)));
        PendingRun.reset();
    }
}

} // namespace dorvane
