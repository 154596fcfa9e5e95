#pragma once

#include "archive/WindowOps.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <optional>

namespace dorvane {

class TFrmMain;

// The window operations on TFrmMain's controls. Log lines, status text and progress are kept
// here and handed to the controls a few times a second, and always when a run ends or a dialog
// opens: redrawing the window after each of 100,000 small items would cost more than the items.
// For the same reason window events are let through between items every few milliseconds
// rather than after every item.
class TFormOps : public TWindowOps {
public:
    explicit TFormOps(TFrmMain& form) : Form(form) {}

    void Log(const std::string& line) override;
    bool ShowAddr() override;
    void SetStatusText(const std::string& text) override;
    void SetProgressMax(std::uint32_t max) override;
    void SetProgressPos(std::uint32_t pos) override;
    bool RawCopy() override;
    void PumpEvents() override;
    bool Stopped() override;

    // Puts everything pending on the controls now.
    void Flush();

private:
    void FlushSoon();

    TFrmMain& Form;
    QStringList PendingLines;
    std::optional<QString> PendingStatus;
    std::optional<std::uint32_t> PendingMax;
    std::optional<std::uint32_t> PendingPos;
    QElapsedTimer SinceFlush;
    QElapsedTimer SincePump;
};

} // namespace dorvane
