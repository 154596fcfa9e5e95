// The native window's file dialogs: the open dialog both file rows share, which remembers the last
// choice, and the save dialog that names a packing's output.
#pragma once

#include <windows.h>

#include "window/WindowView.h"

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

    // The chosen path, or nothing when the user cancels; the dialog starts on `kind`'s filter.
    std::optional<std::wstring> Show(HWND owner, TFileKind kind = TFileKind::Archive);

    // Pairs of a filter's name and its patterns (';' between them), each ended by a NUL, the
    // list by another: archives, ZL files, all files.
    static std::wstring FilterList();

private:
    TSystemDialog System;
    std::wstring Filter = FilterList();
    std::wstring Name;
};

// The save dialog that names a packing's output: the open dialog's filters, the archives' or the
// ZL files' chosen, and a suggested name; it asks before a file is replaced.
class TSaveDialog {
public:
    // What shows the dialog: GetSaveFileNameW, or a test's stand-in, as for TOpenDialog.
    using TSystemDialog = TOpenDialog::TSystemDialog;

    static constexpr DWORD Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                                   OFN_OVERWRITEPROMPT | OFN_ENABLESIZING | OFN_NOCHANGEDIR;

    explicit TSaveDialog(TSystemDialog show = {});

    // The chosen path, or nothing when the user cancels.
    std::optional<std::wstring> Show(HWND owner, bool zlFile, const std::wstring& suggested);

private:
    TSystemDialog System;
    std::wstring Filter = TOpenDialog::FilterList();
};

} // namespace dorvane::win
