// Text measured in a control's own font.
#include "winui/TextMeasure.h"

#include "platform/TextWindows.h"

#include <string>

namespace dorvane::win {

// The context borrowed here is held until the destructor, so one object can measure many texts
// with the font selected only once.
TTextMeasure::TTextMeasure(HWND control) : Control(control), Dc(GetDC(control)) {
    if (Dc != nullptr)
        Was = SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
}

TTextMeasure::~TTextMeasure() {
    if (Dc == nullptr)
        return;
    // The earlier font goes back in before the context is released, so the control's font is no
    // longer selected there.
    SelectObject(Dc, Was);
    ReleaseDC(Control, Dc);
}

int TTextMeasure::Width(std::wstring_view text) const {
    if (Dc == nullptr || text.empty())
        return 0;
    // Starts at zero, so a failed measurement gives width 0.
    SIZE size{};
    GetTextExtentPoint32W(Dc, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
}

int TTextMeasure::Width(std::string_view text) const {
    // The converted string is a temporary that lives until the full expression ends, so the view
    // stays valid throughout the call.
    return Width(std::wstring_view(Wide(text)));
}

} // namespace dorvane::win
