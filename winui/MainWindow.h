// The native Windows face of Dorvane's one window: its controls, and their mapping onto the
// window model.
#pragma once

#include "run/Runner.h"
#include "window/WindowModel.h"
#include "winui/Boxes.h"
#include "winui/ContentsList.h"
#include "winui/DragOut.h"
#include "winui/Handles.h"
#include "winui/OpenDialog.h"
#include "winui/PreviewBox.h"
#include "winui/WinFormOps.h"
#include "winui/WindowFonts.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dorvane::win {

// The controls are the window model's, by the same identifiers.
using dorvane::TControl;

// Dorvane's one window: mode, input and destination, the two options, the unpack/stop button,
// the log, the progress bar and the status line, and at the right the archive's contents with
// their filter and a preview. What it shows and decides is the window
// model's; this class draws it with the system's own controls.
class TMainWindow {
public:
    static constexpr int DesignWidth = dorvane::WindowDesignWidth; // the client area
    static constexpr int DesignHeight = dorvane::DesignHeight;
    static constexpr int MinWidth = dorvane::WindowMinWidth;
    static constexpr int MinHeight = dorvane::MinHeight;
    // The program's name: the caption of the completion and error boxes.
    static const std::wstring AppTitle;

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
        TSaveDialog::TSystemDialog SaveFile{};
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

    // Takes a file or folder as a drop does (see TWindowModel::TakePath).
    bool TakePath(const std::wstring& path);
    // Takes what a drop of several paths brings (see TWindowModel::TakePaths).
    bool TakePaths(const std::vector<std::wstring>& paths);

    // The contents pane's list and preview, as the window draws them.
    TContentsList& ContentsList() { return List; }
    const TPreviewBox& Preview() const { return PreviewPane; }
    // The temporary folders made for rows dragged out; removed when the window goes.
    const TTempFolders& DragFolders() const { return TempFolders; }
    // The tips that name the shortcuts.
    HWND MnemonicTips() const { return Tips; }
    // The dots per inch the window is laid out for.
    int Dpi() const { return WindowDpi; }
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
    // The window was moved to a screen of another DPI (or that screen's scale changed).
    void OnDpiChanged(int dpi, const RECT& suggested);
    // The file box of the chosen mode, where the keyboard starts.
    HWND ModeBox() const;
    void RunLaterTasks();
    void HandleDrop(HDROP drop);
    LRESULT OnNotify(const NMHDR& header);
    void AddMnemonicTips();
    // Alt with the control's letter: its target focused, or clicked.
    void PressMnemonic(TControl control);
    void BeginDrag();
    void OnActivate(bool active);

    // Messages posted to the window, and sent ones, but no input: what a run that lets no
    // message through can still be asked (a close request).
    void PumpPosted();

    class TView; // the window model's view of this window

    TServices Services;
    TWindowFonts Fonts;
    int WindowDpi = 96; // what the window is laid out for
    TOpenDialog dlgOpen;
    TSaveDialog dlgSave;
    std::unique_ptr<TView> View;
    TWinFormOps Ops;
    TRunner Runs;
    TWindowModel Model;
    TContentsList List{Model};
    TPreviewBox PreviewPane;
    TTempFolders TempFolders;
    HWND Hwnd = nullptr;
    HWND Tips = nullptr;      // the shortcuts' tips, destroyed with the window
    HWND FocusKept = nullptr; // the control that had the focus when the window was left

    // What runs once the handler at hand has been left.
    std::vector<std::function<void()>> LaterTasks;
};

// Runs the program's message loop for `window` until the program is asked to quit; returns the
// exit code the quit request carries.
int RunMessageLoop(TMainWindow& window);

} // namespace dorvane::win
