// The native window's message boxes: a task dialog with a detail line, or the question box.
#include "winui/Boxes.h"

#include "platform/TextWindows.h"
#include "window/WindowTexts.h"

#include <commctrl.h>

namespace dorvane::win {

namespace {

constexpr int OpenFolderId = 100;

// Escape, Alt+F4 and the title bar's close button press OK: the box has no other way out.
// (Some task dialogs let Escape through as IDCANCEL, some ignore it; both come here.)
LRESULT CALLBACK EscapePressesOk(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR) {
    if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) ||
        (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) || message == WM_CLOSE) {
        PostMessageW(box, TDM_CLICK_BUTTON, IDOK, 0);
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(box, EscapePressesOk, id);
    return DefSubclassProc(box, message, wParam, lParam);
}

HRESULT CALLBACK OnTaskDialog(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR) {
    if (notification == TDN_CREATED)
        SetWindowSubclass(box, EscapePressesOk, 1, 0);
    return S_OK;
}

// The question is the system's own message box, Yes and No in the system's language.
TBoxAnswer AskYesNo(const TBox& box) {
    std::wstring text = box.Text;
    if (!box.Detail.empty())
        text += L"\n\n" + box.Detail;
    UINT flags = MB_YESNO | MB_DEFBUTTON1 | MB_APPLMODAL;
    if (box.Icon == TBoxIcon::Error)
        flags |= MB_ICONERROR;
    else if (box.Icon == TBoxIcon::Warning)
        flags |= MB_ICONWARNING;
    return MessageBoxW(box.Owner, text.c_str(), box.Caption.c_str(), flags) == IDYES
               ? TBoxAnswer::Yes
               : TBoxAnswer::No;
}

} // namespace

TBoxAnswer ShowBox(const TBox& box) {
    if (box.Buttons == TBoxButtons::YesNo)
        return AskYesNo(box);

    // A task dialog: the text above, the detail as a line of its own below it, and a button of
    // our own beside OK.
    const std::wstring openFolderText = Wide(texts::OpenFolder);
    const TASKDIALOG_BUTTON openFolder{OpenFolderId, openFolderText.c_str()};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = box.Owner; // no TDF_POSITION_RELATIVE_TO_WINDOW: centred on the screen
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = box.Caption.c_str();
    config.pszMainInstruction = box.Text.c_str();
    if (!box.Detail.empty())
        config.pszContent = box.Detail.c_str();
    if (box.Icon == TBoxIcon::Error)
        config.pszMainIcon = TD_ERROR_ICON;
    else if (box.Icon == TBoxIcon::Warning)
        config.pszMainIcon = TD_WARNING_ICON;
    if (box.Buttons == TBoxButtons::OkOpenFolder) {
        config.pButtons = &openFolder;
        config.cButtons = 1;
    }
    config.nDefaultButton = IDOK;
    config.pfCallback = OnTaskDialog;
    int pressed = IDOK;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        // Should the task dialog fail (no memory for it), a plain box still tells the user; it
        // has no button for the folder.
        std::wstring text = box.Text;
        if (!box.Detail.empty())
            text += L"\n\n" + box.Detail;
        const UINT icon = box.Icon == TBoxIcon::Error     ? MB_ICONERROR
                          : box.Icon == TBoxIcon::Warning ? MB_ICONWARNING
                                                          : 0;
        MessageBoxW(box.Owner, text.c_str(), box.Caption.c_str(), MB_OK | icon);
        return TBoxAnswer::Ok;
    }
    return pressed == OpenFolderId ? TBoxAnswer::OpenFolder : TBoxAnswer::Ok;
}

} // namespace dorvane::win
