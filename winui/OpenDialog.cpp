// The open-file dialog both file rows of the native window share.
#include "winui/OpenDialog.h"

#include <vector>

namespace dorvane::win {

TOpenDialog::TOpenDialog(TSystemDialog show)
    : System(show ? std::move(show)
                  : [](OPENFILENAMEW& dialog) { return GetOpenFileNameW(&dialog) != FALSE; }) {}

std::optional<std::wstring> TOpenDialog::Show(HWND owner) {
    // Room for the longest path the system takes, whatever the name typed.
    std::vector<wchar_t> file(32768, L'\0');
    Name.copy(file.data(), std::min(Name.size(), file.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = Filter;
    dialog.nFilterIndex = ChosenFilter;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags = Flags;
    if (!System(dialog))
        return std::nullopt;
    file.back() = L'\0';
    Name = file.data();
    ChosenFilter = dialog.nFilterIndex;
    return Name;
}

} // namespace dorvane::win
