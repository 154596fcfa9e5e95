// The open-file dialog both file rows of the native window share, which remembers the last choice.
#pragma once

#include <windows.h>

#include <commdlg.h>
#include <functional>
#include <optional>
#include <string>

namespace dorvane::win {

// The open-file dialog both "..." buttons of the input rows share: it opens on the name last
// chosen through either of them (none at first), never on an edit box's text, with the filter of
// the row it fills (archives, or ZL files). A typed name's folder must exist; the file need not.
class TOpenDialog {
public:
    // What shows the dialog: GetOpenFileNameW, or a test's stand-in, which fills in the chosen
    // name and filter and answers true, or answers false for a cancel.
    using TSystemDialog = std::function<bool(OPENFILENAMEW& dialog)>;

    // The filters' places in the list, counted from 1 as the dialog counts.
    static constexpr DWORD PkgFilterIndex = 1;
    static constexpr DWORD ZlFilterIndex = 2;
    static constexpr DWORD Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING | OFN_NOCHANGEDIR;

    explicit TOpenDialog(TSystemDialog show = {});

    // The chosen path, or nothing when the user cancels; `zlFile` chooses the ZL files' filter
    // rather than the archives'.
    std::optional<std::wstring> Show(HWND owner, bool zlFile = false);

    // Pairs of a filter's name and its patterns (';' between them), each ended by a NUL, the
    // list by another: archives, ZL files, all files.
    static std::wstring FilterList();

private:
    TSystemDialog System;
    std::wstring Filter = FilterList();
    std::wstring Name;
};

} // namespace dorvane::win
