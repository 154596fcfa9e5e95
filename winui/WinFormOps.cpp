// How a run's pending log lines, status and progress are put on the native window's controls.
#include "winui/WinFormOps.h"

#include "platform/TextWindows.h"
#include "run/RunTexts.h"
#include "winui/StatusBar.h"

#include <commctrl.h>

namespace dorvane::win {

namespace {

// Adds `lines` (joined by "\r\n") as new last lines of a multi-line edit box, which scrolls to
// them; nothing is kept for undo.
void AppendLines(HWND edit, const std::wstring& lines) {
    const int length = GetWindowTextLengthW(edit);
    const std::wstring text = length > 0 ? L"\r\n" + lines : lines;
    SendMessageW(edit, EM_SETSEL, length, length);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

} // namespace

void TWinFormOps::LetEventsRun() {
    if (Controls.Pump)
        Controls.Pump();
}

void TWinFormOps::Show(const TPending& pending) {
    if (!pending.Lines.empty()) {
        std::wstring lines;
        for (std::size_t i = 0; i < pending.Lines.size(); ++i)
            lines += (i > 0 ? L"\r\n" : L"") + Wide(pending.Lines[i]);
        AppendLines(Controls.Log, lines);
    }
    if (pending.Status)
        SetStatusPart(Controls.Status, TStatusPart::Item, Wide(*pending.Status));
    if (pending.Max)
        SendMessageW(Controls.Progress, PBM_SETRANGE32, 0, BarValue(*pending.Max));
    if (pending.Pos)
        SendMessageW(Controls.Progress, PBM_SETPOS, BarValue(*pending.Pos), 0);
    if (pending.Run)
        SetStatusPart(Controls.Status, TStatusPart::Overall, Wide(OverallText(*pending.Run)));
}

} // namespace dorvane::win
