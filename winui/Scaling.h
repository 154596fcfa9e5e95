// The window's dots per inch: what the system says of them, and the designed places scaled to them.
#pragma once

#include "window/Controls.h"

#include <windows.h>

#include <array>

namespace dorvane::win {

// The dots per inch the window is designed at (100%).
inline constexpr int DesignDpi = 96;

// A designed length in pixels at `dpi`, rounded to the nearest.
int Scaled(int design, int dpi);
// The dots per inch the system makes a new window at.
int SystemDpi();
// The dots per inch `window` is drawn at: those its top-level window last laid itself out for
// (KeepDpi), else what the system says of it.
int DpiOf(HWND window);
// Marks `topLevel` as laid out for `dpi`, for its controls' own sizing (status parts, columns).
void KeepDpi(HWND topLevel, int dpi);
// Takes the mark off, as the window goes.
void ForgetDpi(HWND topLevel);
// A system metric (SM_CXVSCROLL...) at `dpi`.
int MetricFor(int index, int dpi);
// The system's fonts and non-client sizes at `dpi`; false when it does not tell.
bool NonClientMetricsFor(NONCLIENTMETRICSW& metrics, int dpi);
// The outer size of a window of `style` whose client area is `width` x `height` at `dpi`.
SIZE OuterSizeFor(int width, int height, DWORD style, DWORD exStyle, int dpi);
// Where every control stands in a client area of `width` x `height` pixels at `dpi`: the
// designed layout for the same area in designed pixels, scaled. An edge on the area's own
// right or bottom stays on it, whatever the rounding.
std::array<TPlaced, AllControls.size()> ScaledLayOut(int width, int height, int dpi);

} // namespace dorvane::win
