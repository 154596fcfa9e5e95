// The open-file dialog both file rows of the native window share, which remembers the last choice.
#pragma once

#include <windows.h>

#include <commdlg.h>
#include <functional>
#include <optional>
#include <string>

namespace dorvane::win {

// The open-file dialog both "..." buttons of the input rows share: it opens on the name last
// chosen through either of them (none at first), never on an edit box's text, and with the
// filter last chosen (all files at first). A typed name's folder must exist; the file need not.
class TOpenDialog {
public:
    // What shows the dialog: GetOpenFileNameW, or a test's stand-in, which fills in the chosen
    // name and filter and answers true, or answers false for a cancel.
    using TSystemDialog = std::function<bool(OPENFILENAMEW& dialog)>;

    // Pairs of a filter's name and its patterns, each ended by a NUL, the list by another.
    static constexpr wchar_t Filter[] = L"All Files (*.*)\0*.*\0PKG (*.pkg)\0*.pkg\0";
    static constexpr DWORD Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING | OFN_NOCHANGEDIR;

    explicit TOpenDialog(TSystemDialog show = {});

    // The chosen path, or nothing when the user cancels.
    std::optional<std::wstring> Show(HWND owner);

private:
    TSystemDialog System;
    std::wstring Name;
    DWORD ChosenFilter = 1; // counted from 1, as the dialog counts
};

} // namespace dorvane::win
