// The native window's shortcuts, matched as the system folds the case of what was typed.
#include "winui/Mnemonics.h"

#include "platform/TextWindows.h"

#include <windows.h>

namespace dorvane::win {

namespace {

wchar_t Upper(wchar_t c) {
    // CharUpperW takes a single character in the low word of its pointer argument.
    return static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(
        CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}

} // namespace

std::optional<TControl> MnemonicOf(wchar_t typed) {
    const wchar_t upper = Upper(typed);
    for (const TControl control : AllControls) {
        const std::wstring letter = Wide(Mnemonic(control));
        if (letter.size() == 1 && letter[0] == upper)
            return control;
    }
    return std::nullopt;
}

std::wstring MnemonicTip(TControl control) {
    const std::string_view letter = Mnemonic(control);
    return letter.empty() ? std::wstring() : L"Alt+" + Wide(letter);
}

} // namespace dorvane::win
