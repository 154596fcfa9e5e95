// The native window's open and save dialogs.
#include "winui/OpenDialog.h"

#include "platform/TextWindows.h"
#include "window/WindowTexts.h"

#include <algorithm>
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

namespace {

// Shows a file dialog through `system`, starting on `name` and the filter at `filterIndex`: the
// chosen path, or nothing on a cancel. `title` is the system's own when null.
std::optional<std::wstring> RunDialog(const TOpenDialog::TSystemDialog& system, HWND owner,
                                      const std::wstring& filter, DWORD filterIndex,
                                      const std::wstring& name, DWORD flags, const wchar_t* title) {
    // Room for the longest path the system takes, whatever the name typed.
    std::vector<wchar_t> file(32768, L'\0');
    name.copy(file.data(), std::min(name.size(), file.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = filterIndex;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title;
    dialog.Flags = flags;
    if (!system(dialog))
        return std::nullopt;
    file.back() = L'\0';
    return std::wstring(file.data());
}

} // namespace

std::optional<std::wstring> TOpenDialog::Show(HWND owner, TFileKind kind) {
    auto chosen =
        RunDialog(System, owner, Filter, static_cast<DWORD>(kind) + 1, Name, Flags, nullptr);
    if (chosen)
        Name = *chosen;
    return chosen;
}

TSaveDialog::TSaveDialog(TSystemDialog show)
    : System(show ? std::move(show)
                  : [](OPENFILENAMEW& dialog) { return GetSaveFileNameW(&dialog) != FALSE; }) {}

std::optional<std::wstring> TSaveDialog::Show(HWND owner, bool zlFile,
                                              const std::wstring& suggested) {
    const std::wstring title = Wide(texts::PackDialogTitle);
    return RunDialog(System, owner, Filter,
                     zlFile ? TOpenDialog::ZlFilterIndex : TOpenDialog::PkgFilterIndex, suggested,
                     Flags, title.c_str());
}

} // namespace dorvane::win
