// The native window's keyboard shortcuts: Alt with a caption's letter, and the tips naming them.
#pragma once

#include "window/Controls.h"

#include <optional>
#include <string>

namespace dorvane::win {

// The control whose mnemonic the character typed with Alt is (either case, Cyrillic as typed),
// or none.
std::optional<TControl> MnemonicOf(wchar_t typed);

// What the control's tip says of its shortcut ("Alt+З"): empty for a control without one.
std::wstring MnemonicTip(TControl control);

} // namespace dorvane::win
