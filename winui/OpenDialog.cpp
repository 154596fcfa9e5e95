// The native window's open and save dialogs.
#include "winui/OpenDialog.h"

#include "platform/TextWindows.h"
#include "window/WindowTexts.h"

#include <vector>

namespace dorvane::win {

TOpenDialog::TOpenDialog(TSystemDialog show)
    : System(show ? std::move(show)
                  : [](OPENFILENAMEW& dialog) { return GetOpenFileNameW(&dialog) != FALSE; }) {}

std::wstring TOpenDialog::FilterList() {
    std::wstring list;
    const auto add = [&list](std::string_view name, std::string_view patterns) {
        // The model parts patterns with spaces; the dialog wants ';'.
        std::wstring wide = Wide(patterns);
        for (wchar_t& c : wide)
            if (c == L' ')
                c = L';';
        list += Wide(name) + L" (" + wide + L")" + L'\0' + wide + L'\0';
    };
    add(texts::PkgFilter, texts::PkgPatterns);
    add(texts::ZlFilter, texts::ZlPatterns);
    add(texts::AllFilesFilter, texts::AllFilesPatterns);
    return list + L'\0';
}

std::optional<std::wstring> TOpenDialog::Show(HWND owner, TFileKind kind) {
    // Room for the longest path the system takes, whatever the name typed.
    std::vector<wchar_t> file(32768, L'\0');
    Name.copy(file.data(), std::min(Name.size(), file.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = Filter.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(kind) + 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags = Flags;
    if (!System(dialog))
        return std::nullopt;
    file.back() = L'\0';
    Name = file.data();
    return Name;
}

TSaveDialog::TSaveDialog(TSystemDialog show)
    : System(show ? std::move(show)
                  : [](OPENFILENAMEW& dialog) { return GetSaveFileNameW(&dialog) != FALSE; }) {}

std::optional<std::wstring> TSaveDialog::Show(HWND owner, bool zlFile,
                                              const std::wstring& suggested) {
    std::vector<wchar_t> file(32768, L'\0');
    suggested.copy(file.data(), std::min(suggested.size(), file.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = Filter.c_str();
    dialog.nFilterIndex = zlFile ? TOpenDialog::ZlFilterIndex : TOpenDialog::PkgFilterIndex;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    const std::wstring title = Wide(texts::PackDialogTitle);
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = Flags;
    if (!System(dialog))
        return std::nullopt;
    file.back() = L'\0';
    return std::wstring(file.data());
}

} // namespace dorvane::win
