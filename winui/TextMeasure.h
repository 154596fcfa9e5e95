// Measuring text as a control draws it: in the font the control was given.
#pragma once

#include <windows.h>

#include <string_view>

namespace dorvane::win {

// The control's drawing context with its own font selected, for as long as this lives: list
// views and edit boxes measure in another font under some systems when asked themselves.
class TTextMeasure {
public:
    explicit TTextMeasure(HWND control);
    ~TTextMeasure();
    TTextMeasure(const TTextMeasure&) = delete;
    TTextMeasure& operator=(const TTextMeasure&) = delete;

    // How wide `text` is drawn, in pixels (0 when the control cannot be drawn on).
    int Width(std::wstring_view text) const;
    // The same for UTF-8 text.
    int Width(std::string_view text) const;

private:
    HWND Control;
    HDC Dc;
    HGDIOBJ Was = nullptr;
};

} // namespace dorvane::win
