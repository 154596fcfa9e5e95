#include "winui/WinFormOps.h"

#include "platform/TextWindows.h"
#include "run/RunTexts.h"
#include "run/Runner.h"
#include "winui/StatusBar.h"

#include <algorithm>
#include <climits>
#include <commctrl.h>

namespace dorvane::win {

namespace {
constexpr auto FlushInterval = std::chrono::milliseconds(50);
// Window messages are let through between items at most this often: a person cannot tell 5 ms,
// while asking the system for messages after each of 100,000 small items costs seconds.
constexpr auto PumpInterval = std::chrono::milliseconds(5);

// The progress bar counts in int.
int BarValue(std::uint32_t value) {
    return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX));
}
} // namespace

void AppendLines(HWND edit, const std::wstring& lines) {
    const int length = GetWindowTextLengthW(edit);
    const std::wstring text = length > 0 ? L"\r\n" + lines : lines;
    SendMessageW(edit, EM_SETSEL, length, length);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TWinFormOps::Log(const std::string& line) {
    if (LinesPending)
        PendingLines += L"\r\n";
    PendingLines += Wide(line);
    LinesPending = true;
    FlushSoon();
}

bool TWinFormOps::ShowAddr() {
    return SendMessageW(Controls.ShowAddr, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TWinFormOps::SetStatusText(const std::string& text) {
    PendingStatus = text;
    FlushSoon();
}

void TWinFormOps::SetProgressMax(std::uint32_t max) {
    PendingMax = max;
    FlushSoon();
}

void TWinFormOps::SetProgressPos(std::uint32_t pos) {
    PendingPos = pos;
    FlushSoon();
}

bool TWinFormOps::RawCopy() {
    return SendMessageW(Controls.RawCopy, BM_GETCHECK, 0, 0) == BST_CHECKED &&
           IsWindowEnabled(Controls.RawCopy);
}

void TWinFormOps::PumpEvents() {
    const auto now = TClock::now();
    if (LastPump && now - *LastPump < PumpInterval)
        return;
    LastPump = now;
    FlushSoon();
    if (Controls.Pump)
        Controls.Pump();
}

void TWinFormOps::SetRunProgress(const TRunProgress& progress) {
    PendingRun = progress;
    FlushSoon();
}

bool TWinFormOps::Stopped() {
    return Runner.Stopped();
}

void TWinFormOps::FlushSoon() {
    if (!LastFlush || TClock::now() - *LastFlush >= FlushInterval)
        Flush();
}

void TWinFormOps::Flush() {
    LastFlush = TClock::now();
    if (LinesPending) {
        AppendLines(Controls.Log, PendingLines);
        PendingLines.clear();
        LinesPending = false;
    }
    if (PendingStatus) {
        SetStatusPart(Controls.Status, TStatusPart::Item, Wide(*PendingStatus));
        PendingStatus.reset();
    }
    if (PendingMax) {
        SendMessageW(Controls.Progress, PBM_SETRANGE32, 0, BarValue(*PendingMax));
        PendingMax.reset();
    }
    if (PendingPos) {
        SendMessageW(Controls.Progress, PBM_SETPOS, BarValue(*PendingPos), 0);
        PendingPos.reset();
    }
    if (PendingRun) {
        SetStatusPart(Controls.Status, TStatusPart::Overall, Wide(OverallText(*PendingRun)));
        PendingRun.reset();
    }
}

} // namespace dorvane::win
