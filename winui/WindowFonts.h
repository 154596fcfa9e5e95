// The fonts the native window draws its texts in, made for a DPI.
#pragma once

#include "winui/Handles.h"

#include <windows.h>

namespace dorvane::win {

// The window's fonts at one DPI; made anew when the window moves to a screen of another.
struct TWindowFonts {
    TFont Window; // the captions, the edit boxes, the list and a text preview
    TFont Log;    // the log and a hex preview: monospace
    TFont Status; // the status bar: the system's own status-bar font
};

// The face of the captions and the log, and their designed sizes in pixels at 96 DPI.
inline constexpr const wchar_t* WindowFace = L"Tahoma";
inline constexpr int WindowFontHeight = 11;
inline constexpr const wchar_t* LogFace = L"Courier New";
inline constexpr int LogFontHeight = 13;

TWindowFonts MakeWindowFonts(int dpi);

} // namespace dorvane::win
