// How a run's pending log lines, status and progress are put on the Qt window's controls.
#include "ui/FormOps.h"

#include "run/RunTexts.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringList>
#include <algorithm>

namespace dorvane {

void TFormOps::LetEventsRun() {
    QApplication::processEvents();
}

void TFormOps::Show(const TPending& pending) {
    if (!pending.Lines.empty()) {
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(pending.Lines.size()));
        for (const std::string& line : pending.Lines)
            lines.push_back(QString::fromStdString(line));
        Controls.Log->appendPlainText(lines.join(QLatin1Char('\n')));
    }
    if (pending.Status)
        Controls.Status->setText(QString::fromStdString(*pending.Status));
    // A bar whose maximum is 0 shows Qt's busy animation; an empty item is an empty bar.
    if (pending.Max)
        Controls.Progress->setMaximum(std::max(1, BarValue(*pending.Max)));
    if (pending.Pos)
        Controls.Progress->setValue(BarValue(*pending.Pos));
    if (pending.Run)
        Controls.Overall->setText(QString::fromStdString(OverallText(*pending.Run)));
}

} // namespace dorvane
