// The native window's status bar: the item at hand and the whole run, in two parts.
#pragma once

#include <windows.h>

#include <string>

namespace dorvane::win {

// The status bar's two parts: the item at hand, and at the right the run as a whole, as wide as
// its text.
enum class TStatusPart { Item = 0, Overall = 1 };

void SetStatusPart(HWND status, TStatusPart part, const std::wstring& text);
std::wstring StatusPartText(HWND status, TStatusPart part);

// Sizes the parts to the bar's width: the overall part fits its text and the size grip.
void LayOutStatusParts(HWND status);

} // namespace dorvane::win
