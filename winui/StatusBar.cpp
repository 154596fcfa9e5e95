// The native window's status bar: its two parts and their texts.
#include "winui/StatusBar.h"

#include "winui/Scaling.h"
#include "winui/TextMeasure.h"

#include <algorithm>
#include <commctrl.h>

namespace dorvane::win {

void SetStatusPart(HWND status, TStatusPart part, const std::wstring& text) {
    // SBT_NOTABPARSING: a tab in a name must not move the text about.
    SendMessageW(status, SB_SETTEXTW, static_cast<WPARAM>(part) | SBT_NOTABPARSING,
                 reinterpret_cast<LPARAM>(text.c_str()));
    if (part == TStatusPart::Overall)
        LayOutStatusParts(status);
}

std::wstring StatusPartText(HWND status, TStatusPart part) {
    const auto length =
        LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0));
    std::wstring text(length + 1u, L'\0');
    SendMessageW(status, SB_GETTEXTW, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

void LayOutStatusParts(HWND status) {
    RECT client{};
    GetClientRect(status, &client);
    const std::wstring overall = StatusPartText(status, TStatusPart::Overall);
    // Room for the part's borders and a little air on either side, and for the size grip.
    const int dpi = DpiOf(status);
    const int padding = overall.empty() ? 0 : Scaled(16, dpi);
    const int grip = MetricFor(SM_CXVSCROLL, dpi);
    const int overallWidth = TTextMeasure(status).Width(overall) + padding + grip;
    int rights[2] = {std::max(0, static_cast<int>(client.right) - overallWidth), -1};
    SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
}

} // namespace dorvane::win
