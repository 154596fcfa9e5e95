// The window's fonts: TrueType faces with Cyrillic, whatever the system's language for programs
// that are not Unicode, at the window's DPI.
#include "winui/WindowFonts.h"

#include "winui/Scaling.h"

namespace dorvane::win {

namespace {

TFont MakeFont(const wchar_t* face, int height, DWORD pitchAndFamily) {
    // DEFAULT_CHARSET: the face's glyphs for every script, not those of one code page. A
    // character set named here (a Cyrillic one) would make the system pick another face where
    // that code page is not the system's.
    return TFont(CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, pitchAndFamily,
                             face));
}

} // namespace

TWindowFonts MakeWindowFonts(int dpi) {
    TWindowFonts fonts;
    // Tahoma rather than the system's message font: the places were designed for the 8-point
    // dialog font, whose metrics Tahoma keeps (a 13-pixel line at 100%). Segoe UI, the message
    // font of later systems, is taller at the same size and would cut the labels' lower
    // strokes. Tahoma has Cyrillic and is on every system the window runs on, Wine's too.
    // Its size rounded down: a font's text grows a little faster than its size (hinting), and
    // must not outgrow the places, which are rounded to the nearest pixel.
    fonts.Window =
        MakeFont(WindowFace, WindowFontHeight * dpi / DesignDpi, VARIABLE_PITCH | FF_SWISS);
    fonts.Log = MakeFont(LogFace, Scaled(LogFontHeight, dpi), FIXED_PITCH | FF_MODERN);
    NONCLIENTMETRICSW metrics{};
    if (NonClientMetricsFor(metrics, dpi))
        fonts.Status.reset(CreateFontIndirectW(&metrics.lfStatusFont));
    return fonts;
}

} // namespace dorvane::win
