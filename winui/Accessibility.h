// What a screen reader calls the native window's controls whose captions do not say it.
#pragma once

#include "window/Controls.h"

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dorvane::win {

// The controls a screen reader is given a name for, with that name: those whose caption is not
// their accessible name.
std::vector<std::pair<TControl, std::wstring>> NamesToGive();

// Gives each of those controls (`control` finds its window) its name through the system's
// accessibility annotations; the number named (0 when COM or the service is not there).
int GiveAccessibleNames(const std::function<HWND(TControl)>& control);

} // namespace dorvane::win
