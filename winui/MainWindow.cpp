// The native face of the window: its controls, fonts and messages, and the model's calls mapped
// onto them.
#include "winui/MainWindow.h"

#include "archive/WindowOps.h"
#include "platform/RunError.h"
#include "platform/TextWindows.h"
#include "window/WindowTexts.h"
#include "winui/Accessibility.h"
#include "winui/FolderPicker.h"
#include "winui/LocalFiles.h"
#include "winui/Mnemonics.h"
#include "winui/Scaling.h"
#include "winui/StatusBar.h"

#include <commctrl.h>
#include <iterator>
#include <new>
#include <stdexcept>

namespace dorvane::win {

namespace {

// Builds the main window from child controls and stands between the system's messages and the
// model. WindowProc finds the object behind a window handle and passes messages to OnMessage,
// which turns clicks, edits and drops into calls on Model; the model answers through TView, which
// reaches controls by their TControl id. FormCreate makes the controls before it starts the model,
// which needs them. Ops is given PumpPending to keep messages moving, and work put off with Later
// comes back as a posted message. RunMessageLoop offers each message to PreTranslate before
// dispatching it.
constexpr const wchar_t* WindowClass = L"DorvaneMainWindow";
// The picture the preview shows in place of its text: no control of the model's.
constexpr int PictureId = 200;
// Posted for what runs once the handler at hand has been left (an error box after a run).
constexpr UINT RunLaterMessage = WM_APP + 1;

constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = WS_EX_APPWINDOW;

// The outer size of a window whose client area is `width` x `height` designed pixels, at `dpi`.
SIZE OuterSize(int width, int height, int dpi) {
    return OuterSizeFor(Scaled(width, dpi), Scaled(height, dpi), WindowStyle, WindowExStyle, dpi);
}

std::wstring WindowText(HWND window) {
    // The length asked for may be more than the text really has, so the string is cut to what was
    // copied. The extra character is room for the NUL.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool IsChecked(HWND button) {
    return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetTabStyle(HWND control, bool on) {
    // Only the tab-stop bit is changed; the control's other style bits are written back as they
    // were read.
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    SetWindowLongPtrW(control, GWL_STYLE, on ? style | WS_TABSTOP : style & ~WS_TABSTOP);
}

bool ShellOpenFolder(const std::wstring& folder) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a number dressed as a handle: above 32 is success, the rest are error
    // codes.
    return result > 32;
}

void RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour can stand in for a brush when one is added to its index, which keeps colour
    // 0 apart from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClass;
    // The class belongs to the whole process, so a second window finds it registered already, and
    // that is no failure.
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("Не удалось зарегистрировать класс окна");
}

} // namespace

// The window model's view of this window: its calls mapped onto the controls.
class TMainWindow::TView final : public TWindowView {
public:
    // Keeps the reference and nothing more: the window is still being constructed here and has no
    // handle yet.
    explicit TView(TMainWindow& window) : W(window) {}

    std::string Text(TControl control) const override {
        // The model's texts are UTF-8 and the controls' are UTF-16; this class converts at the
        // border, in both directions.
        return Utf8(WindowText(W.Control(control)));
    }

    void SetText(TControl control, std::string_view text) override {
        SetWindowTextW(W.Control(control), Wide(text).c_str());
    }

    bool Checked(TControl control) const override { return IsChecked(W.Control(control)); }

    void SetChecked(TControl control, bool checked) override {
        SendMessageW(W.Control(control), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    bool Enabled(TControl control) const override {
        return IsWindowEnabled(W.Control(control)) != FALSE;
    }

    void SetEnabled(TControl control, bool enabled) override {
        EnableWindow(W.Control(control), enabled);
    }

    void SetTabStop(TControl control, bool on) override { SetTabStyle(W.Control(control), on); }

    void MoveFocusOffDisabled(TControl fallback) override {
        // Nor does the keyboard come back to a disabled control when the window is activated (the
        // mode may change before it is shown, by its arguments).
        HWND focus = GetFocus();
        // IsChild leaves the focus alone when it is in another window, such as a dialog box.
        if (focus != nullptr && IsChild(W.Hwnd, focus) && !IsWindowEnabled(focus))
            SetFocus(W.Control(fallback));
        if (W.FocusKept != nullptr && !IsWindowEnabled(W.FocusKept))
            W.FocusKept = W.ModeBox();
    }

    void ClearRunDisplay() override {
        SetWindowTextW(W.Control(TControl::memDebug), L"");
        SetStatusPart(W.Control(TControl::stsInfo), TStatusPart::Overall, L"");
    }

    void AcceptDrops(bool accept) override { DragAcceptFiles(W.Hwnd, accept ? TRUE : FALSE); }

    TBoxAnswer Show(const TMessage& message) override {
        // Goes through Services, so that whoever makes the window can put a box of its own in
        // place of ShowBox.
        return W.Services.Box(
            {.Owner = W.Hwnd,
             .Caption = Wide(message.Caption),
             .Text = Wide(message.Text),
             .Detail = Wide(message.Help.empty() ? message.Detail
                                                 : message.Detail + "\n\n" + message.Help),
             .Icon = message.Icon,
             .Buttons = message.Buttons});
    }

    std::optional<std::string> ChooseFile(TFileKind kind) override {
        // An empty optional tells the model that nothing was chosen.
        if (const auto chosen = W.dlgOpen.Show(W.Hwnd, kind))
            return Utf8(*chosen);
        return std::nullopt;
    }

    std::optional<std::string> ChooseSaveFile(bool zlFile, const std::string& suggested) override {
        if (const auto chosen = W.dlgSave.Show(W.Hwnd, zlFile, Wide(suggested)))
            return Utf8(*chosen);
        return std::nullopt;
    }

    std::string ChooseFolder(std::string_view title) override {
        return Utf8(W.Services.BrowseFolder(W.Hwnd, Wide(title)));
    }

    bool OpenFolder(const std::string& folder) override {
        return W.Services.OpenFolder(Wide(folder));
    }

    void ShowContents() override {
        W.List.Rebuild();
        W.List.FitColumns();
    }
    void ShowPreview(const TPreview& preview) override { W.PreviewPane.Show(preview); }
    std::string NewTempFolder() override { return Utf8(W.TempFolders.Make()); }

    void LetPostedThrough() override { W.PumpPosted(); }

    void Later(std::function<void()> task) override {
        // The task is stored before the message is posted, so the handler is sure to find it. One
        // message may run several tasks; the messages left over then find the list empty.
        W.LaterTasks.push_back(std::move(task));
        PostMessageW(W.Hwnd, RunLaterMessage, 0, 0);
    }

    void Close() override {
        // Sent, not posted: WM_CLOSE has been answered when this returns, and the window may be
        // gone by then.
        if (W.Hwnd != nullptr)
            SendMessageW(W.Hwnd, WM_CLOSE, 0, 0);
    }

    std::string FullPath(const std::string& path) const override {
        return Utf8(win::FullPath(Wide(path)));
    }

    bool IsFolder(const std::string& path) const override { return win::IsFolder(Wide(path)); }

    std::string HomeFolder() const override { return Utf8(ProfileFolder()); }

private:
    TMainWindow& W;
};

void TMainWindow::RunLaterTasks() {
    std::vector<std::function<void()>> tasks;
    // The list is emptied before any task runs. A task may call Later or pump messages and come
    // back in here; it then works on a fresh list, and the one being walked does not change.
    tasks.swap(LaterTasks);
    for (const auto& task : tasks)
        task();
}

const std::wstring TMainWindow::AppTitle = Wide(texts::AppName);

TMainWindow::TMainWindow(TServices services)
    : Services(std::move(services)), dlgOpen(Services.OpenFile), dlgSave(Services.SaveFile),
      View(std::make_unique<TView>(*this)), Ops(*View, Runs), Runs(Ops), Model(*View, Runs, Ops) {
    if (!Services.Box)
        Services.Box = ShowBox;
    if (!Services.OpenFolder)
        Services.OpenFolder = ShellOpenFolder;
    if (!Services.BrowseFolder)
        Services.BrowseFolder = BrowseFolder;

    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                       ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                           ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    RegisterWindowClass(WindowProc);

    // Placed at the centre of the screen's work area, at the system's DPI.
    const int systemDpi = SystemDpi();
    const SIZE outer = OuterSize(DesignWidth, DesignHeight, systemDpi);
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + (work.right - work.left - outer.cx) / 2;
    const int top = work.top + (work.bottom - work.top - outer.cy) / 2;
    // WM_NCCREATE sets Hwnd.
    CreateWindowExW(WindowExStyle, WindowClass, Wide(texts::Title).c_str(), WindowStyle, left, top,
                    outer.cx, outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (Hwnd == nullptr)
        throw std::runtime_error("Не удалось создать окно");
    try {
        // Where the system draws this window at another DPI than its own (a program that says it
        // knows none), the window is sized for that one.
        WindowDpi = DpiOf(Hwnd);
        KeepDpi(Hwnd, WindowDpi);
        if (WindowDpi != systemDpi) {
            const SIZE sized = OuterSize(DesignWidth, DesignHeight, WindowDpi);
            SetWindowPos(Hwnd, nullptr, 0, 0, sized.cx, sized.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        FormCreate();
    } catch (...) {
        DestroyWindow(Hwnd);
        throw;
    }
}

TMainWindow::~TMainWindow() {
    // Null when the user has closed the window already. Otherwise it is destroyed while the
    // members still live, since WM_DESTROY calls Services.
    if (Hwnd != nullptr)
        DestroyWindow(Hwnd);
}

HWND TMainWindow::Control(TControl control) const {
    // The TControl value is the child's identifier. The answer is null before the window or that
    // control has been made, which LayOut relies on.
    return Hwnd == nullptr ? nullptr : GetDlgItem(Hwnd, static_cast<int>(control));
}

HWND TMainWindow::MakeControl(TControl id, const wchar_t* windowClass, const wchar_t* text,
                              DWORD style, DWORD exStyle) {
    HWND control = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0,
                                   0, 0, Hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr)
        throw std::runtime_error("Не удалось создать элементы окна");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts.Window.get()), FALSE);
    return control;
}

void TMainWindow::FormCreate() {
    Fonts = MakeWindowFonts(WindowDpi);
    SendMessageW(Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts.Window.get()), FALSE);

    // Made in the order of the keyboard: Tab follows the order the controls were made in. Every
    // control starts a group of its own but the two radio buttons, which make one, so that the
    // arrow keys move between those two only.
    const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP;
    MakeControl(TControl::edtPkg, WC_EDITW, L"", edit, WS_EX_CLIENTEDGE);
    // The default button: Enter in an edit box starts the run.
    MakeControl(TControl::btnUnPack, WC_BUTTONW, L"", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::edtDest, WC_EDITW, L"", edit, WS_EX_CLIENTEDGE);
    // Long lines wrap (no horizontal scrolling), no scroll bars; Enter types a line break.
    HWND log = MakeControl(TControl::memDebug, WC_EDITW, L"",
                           ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP | WS_GROUP,
                           WS_EX_CLIENTEDGE);
    SendMessageW(log, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts.Log.get()), FALSE);
    SendMessageW(log, EM_SETLIMITTEXT, 0, 0); // as long as memory allows, not 32K characters
    HWND bar = MakeControl(TControl::prgFile, PROGRESS_CLASSW, L"", WS_GROUP);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    MakeControl(TControl::btnPkg, WC_BUTTONW, L"", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::btnDest, WC_BUTTONW, L"", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::chkShowAddr, WC_BUTTONW, L"", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::chkNoz, WC_BUTTONW, L"", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::edtZL, WC_EDITW, L"", edit, WS_EX_CLIENTEDGE);
    MakeControl(TControl::btnZL, WC_BUTTONW, L"", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::rdbPkg, WC_BUTTONW, L"", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::rdbZL, WC_BUTTONW, L"", BS_AUTORADIOBUTTON);
    MakeControl(TControl::lblDest, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | WS_GROUP);
    HWND status = MakeControl(TControl::stsInfo, STATUSCLASSNAMEW, L"",
                              SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | WS_GROUP);
    // The status bar keeps the system's status-bar font.
    SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts.Status.get()), FALSE);
    // The contents pane, last for the keyboard.
    MakeControl(TControl::chkKeep, WC_BUTTONW, L"", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::chkAddNew, WC_BUTTONW, L"", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::btnPack, WC_BUTTONW, L"", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::btnTest, WC_BUTTONW, L"", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::lblFilter, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | WS_GROUP);
    MakeControl(TControl::edtFilter, WC_EDITW, L"", edit, WS_EX_CLIENTEDGE);
    List.Attach(MakeControl(TControl::tvContents, WC_LISTVIEWW, L"",
                            LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP,
                            WS_EX_CLIENTEDGE),
                WindowDpi);
    HWND preview = MakeControl(TControl::pnlPreview, WC_EDITW, L"",
                               ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                                   WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | WS_GROUP,
                               WS_EX_CLIENTEDGE);
    SendMessageW(preview, EM_SETLIMITTEXT, 0, 0);
    HWND picture =
        CreateWindowExW(WS_EX_CLIENTEDGE, WC_STATICW, L"", WS_CHILD | SS_BITMAP | SS_CENTERIMAGE, 0,
                        0, 0, 0, Hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(PictureId)),
                        GetModuleHandleW(nullptr), nullptr);
    if (picture == nullptr)
        throw std::runtime_error("Не удалось создать элементы окна");
    PreviewPane.Attach(preview, picture, Fonts.Window.get(), Fonts.Log.get());
    AddMnemonicTips();
    GiveAccessibleNames([this](TControl control) { return Control(control); });

    // The captions, the defaults and the mode's controls are the model's.
    Model.Start();
    FocusKept = Control(TControl::edtPkg);

    Ops.Attach({.Log = log, .Status = status, .Progress = bar, .Pump = [this] { PumpPending(); }});
    LayOut();
    // A file or folder is dropped on the window as a whole.
    DragAcceptFiles(Hwnd, TRUE);
}

void TMainWindow::AddMnemonicTips() {
    // The captions keep their texts as they stand: a tip names each shortcut instead.
    Tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                           0, 0, Hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The tips are a convenience: without them the window works as before, so this is no error.
    if (Tips == nullptr)
        return;
    for (const TControl control : AllControls) {
        std::wstring tip = MnemonicTip(control);
        if (tip.empty())
            continue;
        // A label's shortcut is named on the box it leads to, too.
        for (const TControl shown : {control, MnemonicTarget(control)}) {
            // TTF_IDISHWND says that uId is a window handle, and TTF_SUBCLASS lets the tooltip
            // watch that window's mouse itself, with no messages relayed to it.
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = Hwnd;
            tool.uId = reinterpret_cast<UINT_PTR>(Control(shown));
            tool.lpszText = tip.data();
            // The tooltip control takes a copy of the text, so the string may go at the end of
            // this pass.
            SendMessageW(Tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            // A control that is its own target stops after one pass, so it is not added twice; a
            // label goes on to its box and stops there.
            if (shown == MnemonicTarget(control))
                break;
        }
    }
}

void TMainWindow::PressMnemonic(TControl control) {
    HWND target = Control(MnemonicTarget(control));
    // Nothing happens on a disabled control, but PreTranslate still counts the key as used.
    if (target == nullptr || !IsWindowEnabled(target))
        return;
    // The class name tells an edit box from a button, as the control's id says nothing of its
    // kind.
    wchar_t name[16] = {};
    GetClassNameW(target, name, 16);
    // The focus moves first, so a box has the keyboard when its whole text is selected. BM_CLICK
    // makes the button send its own BN_CLICKED, so the model hears of it as of a mouse click.
    SetFocus(target);
    // An edit box takes the keyboard; a button or a check box is clicked.
    if (lstrcmpiW(name, WC_EDITW) == 0)
        SendMessageW(target, EM_SETSEL, 0, -1);
    else
        SendMessageW(target, BM_CLICK, 0, 0);
}

void TMainWindow::Show(int how) {
    ShowWindow(Hwnd, how);
    // Paints at once, without waiting for the message loop to get round to it.
    UpdateWindow(Hwnd);
}

void TMainWindow::LayOut() {
    if (Control(TControl::stsInfo) == nullptr)
        return; // sized while it is made, before its controls
    RECT client{};
    GetClientRect(Hwnd, &client);
    const auto placed = ScaledLayOut(client.right, client.bottom, WindowDpi);
    HDWP moves = BeginDeferWindowPos(static_cast<int>(placed.size()));
    for (const TPlaced& p : placed)
        if (moves != nullptr && Control(p.Control) != nullptr)
            moves = DeferWindowPos(moves, Control(p.Control), nullptr, p.Rect.Left, p.Rect.Top,
                                   p.Rect.Width, p.Rect.Height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (moves != nullptr)
        EndDeferWindowPos(moves);
    LayOutStatusParts(Control(TControl::stsInfo));
    List.FitColumns();
    RECT preview{};
    GetWindowRect(Control(TControl::pnlPreview), &preview);
    MapWindowPoints(nullptr, Hwnd, reinterpret_cast<POINT*>(&preview), 2);
    PreviewPane.Place(preview);
}

void TMainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
    WindowDpi = dpi;
    KeepDpi(Hwnd, dpi);
    // The controls take the new fonts before the old ones go.
    TWindowFonts fonts = MakeWindowFonts(dpi);
    SendMessageW(Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Window.get()), FALSE);
    for (const TControl control : AllControls) {
        HFONT font = fonts.Window.get();
        if (control == TControl::memDebug)
            font = fonts.Log.get();
        else if (control == TControl::stsInfo)
            font = fonts.Status.get();
        else if (control == TControl::pnlPreview)
            continue; // its font is its text's kind's
        SendMessageW(Control(control), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    PreviewPane.SetFonts(fonts.Window.get(), fonts.Log.get());
    Fonts = std::move(fonts);
    List.SetDpi(dpi);
    // The place the system suggests keeps the window's size in inches, under the pointer that
    // moved it; laid out again even where that size comes out the same in pixels.
    SetWindowPos(Hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    InvalidateRect(Hwnd, nullptr, TRUE);
}

HWND TMainWindow::ModeBox() const {
    return Control(Model.ModeBox());
}

// Files and folders brought in from outside: a drop, or the program's arguments.

bool TMainWindow::TakePath(const std::wstring& path) {
    return Model.TakePath(Utf8(path));
}

bool TMainWindow::TakePaths(const std::vector<std::wstring>& paths) {
    std::vector<std::string> utf8;
    for (const std::wstring& path : paths)
        utf8.push_back(Utf8(path));
    return Model.TakePaths(utf8);
}

void TMainWindow::TakeArguments(const std::vector<std::wstring>& arguments) {
    std::vector<std::string> paths;
    for (const std::wstring& argument : arguments)
        paths.push_back(Utf8(argument));
    Model.TakeArguments(paths);
}

void TMainWindow::HandleDrop(HDROP drop) {
    // Frees the drop on every way out, the early returns included.
    const TDrop owned(drop);
    const std::vector<std::wstring> paths = DropListPaths(drop);
    // Only local files and folders that are there.
    for (const std::wstring& path : paths)
        if (path.empty() || !Exists(path))
            return;
    // One path that is missing has already turned down the whole drop. A single path and several
    // go to different calls of the model, and an empty drop does nothing.
    if (paths.size() == 1)
        TakePath(paths.front());
    else if (paths.size() > 1)
        TakePaths(paths);
}

LRESULT TMainWindow::OnNotify(const NMHDR& header) {
    // The id is compared first, so List sees only its own control's notifications; the tooltips
    // send WM_NOTIFY as well.
    if (header.idFrom != static_cast<UINT_PTR>(TControl::tvContents))
        return DefWindowProcW(Hwnd, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    // BeginDrag comes back only when the drag is over, and until then this notification stays
    // unanswered.
    if (header.code == LVN_BEGINDRAG) {
        BeginDrag();
        return 0;
    }
    LRESULT result = 0;
    // The returned flag says whether List has answered; the value for the system comes back
    // separately in result, since zero can be an answer too.
    if (List.OnNotify(header, result))
        return result;
    return DefWindowProcW(Hwnd, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void TMainWindow::BeginDrag() {
    HWND list = Control(TControl::tvContents);
    std::vector<std::uint32_t> entries;
    // The search starts after the row it is given, so -1 begins at the top and each row found
    // leads to the next. With rows 2 and 5 selected it goes -1, 2, 5, and the -1 that follows ends
    // it. Rows whose entry is not below the contents' count are left out.
    for (int row = -1; (row = static_cast<int>(SendMessageW(
                            list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0;)
        if (static_cast<std::size_t>(row) < List.RowCount() &&
            List.EntryOf(static_cast<std::size_t>(row)) < Model.Contents().Count())
            entries.push_back(List.EntryOf(static_cast<std::size_t>(row)));
    // The files must exist before the drag starts, because the drop list carries only their paths.
    // An empty answer means that there is nothing to drag.
    const std::vector<std::string> made = Model.DragOut(entries);
    if (made.empty())
        return;
    std::vector<std::wstring> paths;
    for (const std::string& path : made)
        paths.push_back(Wide(path));
    // Blocks until the user lets go or cancels. The effect is not needed, as only copying is
    // offered.
    DragFiles(paths);
}

// Messages.

bool TMainWindow::PreTranslate(MSG& message) {
    if (Hwnd == nullptr || (message.hwnd != Hwnd && !IsChild(Hwnd, message.hwnd)))
        return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE)
        return true; // nothing in the window answers Escape (a multi-line box would close it)
    if (message.message == WM_SYSCHAR) {
        if (const auto control = MnemonicOf(static_cast<wchar_t>(message.wParam))) {
            PressMnemonic(*control);
            return true;
        }
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // Enter on a focused button presses that button; in the contents it opens or closes a
        // group; elsewhere it is the unpack button's.
        HWND focus = GetFocus();
        if (focus != nullptr && focus == Control(TControl::tvContents)) {
            List.EnterPressed();
            return true;
        }
        for (TControl button : {TControl::btnPkg, TControl::btnZL, TControl::btnDest,
                                TControl::btnUnPack, TControl::btnPack, TControl::btnTest})
            if (focus != nullptr && focus == Control(button)) {
                SendMessageW(Hwnd, WM_COMMAND, MAKEWPARAM(static_cast<int>(button), BN_CLICKED),
                             reinterpret_cast<LPARAM>(focus));
                return true;
            }
    }
    return IsDialogMessageW(Hwnd, &message) != FALSE;
}

void TMainWindow::PumpPending() {
    MSG message;
    // Takes what is waiting and returns without blocking. The handlers it runs may start anything
    // the window allows at that moment, so callers must be ready for changed state.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PM_REMOVE has taken the message out of the queue, so it is posted again with its
            // exit code. The return is needed: going on would fetch that same message without end.
            PostQuitMessage(static_cast<int>(message.wParam)); // for the loop that waits for it
            return;
        }
        if (!PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void TMainWindow::PumpPosted() {
    MSG message;
    // Takes only posted and sent messages, with timers and hot keys among the posted. Mouse,
    // keyboard and paint messages stay in the queue, which is why PreTranslate is not asked here.
    while (
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TMainWindow::OnActivate(bool active) {
    // The focus comes back to the control that had it when the window was left.
    if (!active) {
        // A focus outside this window does not replace the control remembered earlier.
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(Hwnd, focus))
            FocusKept = focus;
        return;
    }
    HWND focus = FocusKept;
    // The kept control may have been destroyed or disabled while the window was inactive; the
    // mode's own box takes its place then.
    if (focus == nullptr || !IsWindow(focus) || !IsWindowEnabled(focus))
        focus = ModeBox();
    SetFocus(focus);
}

LRESULT CALLBACK TMainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TMainWindow* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<TMainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->Hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (self == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ForgetDpi(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->Hwnd = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // No exception crosses the system's code: what one says is shown, as a run's error is.
    std::string failure;
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        failure = ErrorText::OutOfMemory;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    try {
        self->Services.Box({.Owner = hwnd,
                            .Caption = AppTitle,
                            .Text = Wide(ShownText(DisplayText(failure))),
                            .Detail = {},
                            .Icon = TBoxIcon::Error,
                            .Buttons = TBoxButtons::Ok});
    } catch (...) {
        MessageBeep(MB_ICONERROR); // not even a box: the beep is all that is left
    }
    return 0;
}

LRESULT TMainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == static_cast<int>(TControl::edtFilter) &&
            HIWORD(wParam) == EN_CHANGE) {
            Model.FilterChanged(Utf8(WindowText(Control(TControl::edtFilter))));
            return 0;
        }
        if (LOWORD(wParam) == static_cast<int>(TControl::edtPkg) &&
            HIWORD(wParam) == EN_KILLFOCUS) {
            Model.ArchiveBoxLeft();
            return 0;
        }
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        switch (const auto control = static_cast<TControl>(LOWORD(wParam))) {
        case TControl::rdbPkg:
        case TControl::rdbZL:
        case TControl::btnPkg:
        case TControl::btnZL:
        case TControl::btnDest:
        case TControl::btnUnPack:
        case TControl::btnPack:
        case TControl::btnTest:
            Model.Clicked(control);
            return 0;
        default:
            break;
        }
        break;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case DM_GETDEFID: // what Enter presses in an edit box
        return MAKELRESULT(static_cast<int>(TControl::btnUnPack), DC_HASDEFID);
    case WM_NEXTDLGCTL: // Tab in the log, which takes the keys itself and asks the window
        if (LOWORD(lParam) != 0)
            SetFocus(reinterpret_cast<HWND>(wParam));
        else
            SetFocus(GetNextDlgTabItem(Hwnd, GetFocus(), wParam != 0));
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            LayOut();
        return 0;
    case WM_GETMINMAXINFO: {
        const SIZE smallest = OuterSize(MinWidth, MinHeight, WindowDpi);
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {smallest.cx, smallest.cy};
        return 0;
    }
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_DROPFILES:
        HandleDrop(reinterpret_cast<HDROP>(wParam));
        return 0;
    case RunLaterMessage:
        RunLaterTasks();
        return 0;
    case WM_CLOSE:
        // During a run the request is kept: the run goes on to its end, then the window closes.
        if (Model.RequestClose())
            DestroyWindow(Hwnd);
        return 0;
    case WM_DESTROY:
        if (Services.Destroyed)
            Services.Destroyed();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Hwnd, message, wParam, lParam);
}

int RunMessageLoop(TMainWindow& window) {
    MSG message;
    // Zero means WM_QUIT and -1 an error, so only positive results go on; a plain test for
    // non-zero would loop on the error.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!window.PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // For WM_QUIT, wParam is the exit code given to PostQuitMessage, which both pumps pass on
    // unchanged.
    return static_cast<int>(message.wParam);
}

} // namespace dorvane::win
