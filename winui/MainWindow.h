#pragma once

#include "run/Runner.h"
#include "winui/Boxes.h"
#include "winui/Handles.h"
#include "winui/OpenDialog.h"
#include "winui/WinFormOps.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dorvane::win {

// The window's controls, by their identifiers. The order is that of the keyboard: Tab goes
// through them as they are listed here (those that take it).
enum class TControl : int {
    edtPkg = 101,
    btnUnPack,
    edtDest,
    memDebug,
    prgFile,
    btnPkg,
    btnDest,
    chkShowAddr,
    chkNoz,
    edtZL,
    btnZL,
    rdbPkg,
    rdbZL,
    lblDest,
    stsInfo,
};

// Dorvane's one window: mode, input and destination, the two options, the unpack/stop button,
// the log, the progress bar and the status line.
class TMainWindow {
public:
    static constexpr int DesignWidth = 648; // the client area
    static constexpr int DesignHeight = 471;
    static constexpr int MinWidth = 527;
    static constexpr int MinHeight = 243;
    static constexpr const wchar_t* Caption = L"Распаковщик файлов PKG v2.3 для игры \"Кордалия\"";
    // The program's name: the caption of the completion and error boxes.
    static constexpr const wchar_t* AppTitle = L"Dorvane";

    // What opens a folder in the desktop's file manager; true when it could.
    using TFolderOpener = std::function<bool(const std::wstring& folder)>;
    // What lets the user pick a folder: its path, or empty text on cancel.
    using TFolderBrowser = std::function<std::wstring(HWND owner, const std::wstring& title)>;

    // What the window reaches outside itself. Each left empty is the system's own; a test puts
    // its own in their place, so that nothing waits for a person.
    struct TServices {
        TBoxFunction Box{};
        TFolderOpener OpenFolder{};
        TFolderBrowser BrowseFolder{};
        TOpenDialog::TSystemDialog OpenFile{};
        std::function<void()> Destroyed{}; // the window is gone (the program's end)
    };

    // Made hidden; Show() shows it.
    explicit TMainWindow(TServices services);
    ~TMainWindow();
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    // Null once the window is gone.
    HWND Handle() const { return Hwnd; }
    HWND Control(TControl control) const;
    void Show(int how);

    // The window's runs: whether one is going, stopping, and what it was asked.
    const TRunner& Runner() const { return Runs; }

    // Takes a file or folder as a drop does: a folder becomes the destination; a file that
    // starts with a ZL signature the ZL file, any other file the archive, the mode switching as
    // for a click. False, with nothing changed, during a run.
    bool TakePath(const std::wstring& path);
    // The program's arguments, FILE [DEST]: FILE taken as a drop, DEST as the destination.
    void TakeArguments(const std::vector<std::wstring>& arguments);

    // What the message loop asks before dispatching a message: true when the window took it as
    // a dialog key (Tab, Enter, arrows).
    bool PreTranslate(MSG& message);
    // Handles every message pending for this thread, then returns.
    void PumpPending();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void FormCreate();
    HWND MakeControl(TControl id, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                     DWORD exStyle = 0);
    void LayOut();
    void SyncModeControls();
    // The file box of the chosen mode, where the keyboard starts.
    HWND ModeBox() const;
    void btnPkgClick();
    void btnZLClick();
    void btnDestClick();
    void btnUnPackClick();
    void BrowseFile(TControl target);
    void RunOnce();
    void AskStop();
    void ShowCompletion(const TRunEnd& end, const std::string& dest);
    void ShowPendingError();
    void HandleDrop(HDROP drop);
    void OnActivate(bool active);
    // Messages posted to the window, and sent ones, but no input: what a run that lets no
    // message through can still be asked (a close request).
    void PumpPosted();

    TServices Services;
    TFont WindowFont;
    TFont LogFont;
    TFont StatusFont;
    TOpenDialog dlgOpen;
    TWinFormOps Ops;
    TRunner Runs;
    HWND Hwnd = nullptr;
    HWND FocusKept = nullptr; // the control that had the focus when the window was left

    // An error shown once the unpack button's handler has been left.
    struct TPendingError {
        std::string Text;
        std::string File;
        bool CloseAfter = false;
    };
    std::optional<TPendingError> PendingError;
};

// Runs the program's message loop for `window` until the program is asked to quit; returns the
// exit code the quit request carries.
int RunMessageLoop(TMainWindow& window);

} // namespace dorvane::win
