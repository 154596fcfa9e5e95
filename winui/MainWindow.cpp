#include "winui/MainWindow.h"

#include "archive/WindowOps.h"
#include "archive/ZlFile.h"
#include "platform/RunError.h"
#include "platform/ScopeExit.h"
#include "platform/TextWindows.h"
#include "run/RunTexts.h"
#include "winui/FolderPicker.h"
#include "winui/LocalFiles.h"
#include "winui/StatusBar.h"

#include <commctrl.h>
#include <iterator>
#include <new>
#include <stdexcept>

namespace dorvane::win {

namespace {

constexpr const wchar_t* WindowClass = L"DorvaneMainWindow";
constexpr const wchar_t* UnpackCaption = L"Распаковать";
constexpr const wchar_t* StopCaption = L"Прервать";
// Posted by the unpack button's handler: the error is shown once the handler has been left.
constexpr UINT ShowErrorMessage = WM_APP + 1;

constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = WS_EX_APPWINDOW;

// A control's place in the window as designed, and the edges it keeps its distance to.
enum TAnchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
struct TPlace {
    TControl Control;
    RECT Design; // left, top, width, height
    int Anchors;
};
constexpr TPlace Places[] = {
    {TControl::rdbPkg, {5, 10, 76, 17}, Left | Top},
    {TControl::rdbZL, {5, 40, 76, 17}, Left | Top},
    {TControl::lblDest, {5, 70, 78, 13}, Left | Top},
    {TControl::edtPkg, {90, 5, 393, 21}, Left | Top | Right},
    {TControl::edtZL, {90, 35, 392, 21}, Left | Top | Right},
    {TControl::edtDest, {90, 65, 393, 21}, Left | Top | Right},
    {TControl::btnPkg, {486, 5, 20, 21}, Top | Right},
    {TControl::btnZL, {486, 35, 20, 21}, Top | Right},
    {TControl::btnDest, {486, 65, 20, 21}, Top | Right},
    {TControl::chkNoz, {511, 10, 131, 17}, Top | Right},
    {TControl::chkShowAddr, {511, 40, 131, 16}, Top | Right},
    {TControl::btnUnPack, {511, 65, 131, 21}, Top | Right},
    {TControl::memDebug, {5, 95, 637, 336}, Left | Top | Right | Bottom},
};
// Docked at the bottom: the status bar, and the progress bar just above it.
constexpr int StatusHeight = 19;
constexpr int ProgressHeight = 16;

// The outer size of a window whose client area is `width` x `height`.
SIZE OuterSize(int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, WindowStyle, FALSE, WindowExStyle);
    return {r.right - r.left, r.bottom - r.top};
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool IsChecked(HWND button) {
    return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetTabStop(HWND control, bool on) {
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    SetWindowLongPtrW(control, GWL_STYLE, on ? style | WS_TABSTOP : style & ~WS_TABSTOP);
}

// A name as a box shows it: with the system's separators, and no control character of it
// reaches the screen.
std::wstring ShownName(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return Wide(ShownText(std::move(path)));
}

bool ShellOpenFolder(const std::wstring& folder) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClass;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("Не удалось зарегистрировать класс окна");
}

} // namespace

TMainWindow::TMainWindow(TServices services)
    : Services(std::move(services)), dlgOpen(Services.OpenFile), Ops(Runs), Runs(Ops) {
    if (!Services.Box)
        Services.Box = ShowBox;
    if (!Services.OpenFolder)
        Services.OpenFolder = ShellOpenFolder;
    if (!Services.BrowseFolder)
        Services.BrowseFolder = BrowseFolder;

    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                       ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    RegisterWindowClass(WindowProc);

    // Placed at the centre of the screen's work area.
    const SIZE outer = OuterSize(DesignWidth, DesignHeight);
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + (work.right - work.left - outer.cx) / 2;
    const int top = work.top + (work.bottom - work.top - outer.cy) / 2;
    // WM_NCCREATE sets Hwnd.
    CreateWindowExW(WindowExStyle, WindowClass, Caption, WindowStyle, left, top, outer.cx, outer.cy,
                    nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (Hwnd == nullptr)
        throw std::runtime_error("Не удалось создать окно");
    try {
        FormCreate();
    } catch (...) {
        DestroyWindow(Hwnd);
        throw;
    }
}

TMainWindow::~TMainWindow() {
    if (Hwnd != nullptr)
        DestroyWindow(Hwnd);
}

HWND TMainWindow::Control(TControl control) const {
    return Hwnd == nullptr ? nullptr : GetDlgItem(Hwnd, static_cast<int>(control));
}

HWND TMainWindow::MakeControl(TControl id, const wchar_t* windowClass, const wchar_t* text,
                              DWORD style, DWORD exStyle) {
    HWND control = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0,
                                   0, 0, Hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr)
        throw std::runtime_error("Не удалось создать элементы окна");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont.get()), FALSE);
    return control;
}

void TMainWindow::FormCreate() {
    WindowFont.reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif"));
    LogFont.reset(CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              FIXED_PITCH | FF_MODERN, L"Courier New"));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        StatusFont.reset(CreateFontIndirectW(&metrics.lfStatusFont));
    SendMessageW(Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont.get()), FALSE);

    // Made in the order of the keyboard: Tab follows the order the controls were made in. Every
    // control starts a group of its own but the two radio buttons, which make one, so that the
    // arrow keys move between those two only.
    const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP;
    MakeControl(TControl::edtPkg, WC_EDITW, L"common.pkg", edit, WS_EX_CLIENTEDGE);
    // The default button: Enter in an edit box starts the run.
    MakeControl(TControl::btnUnPack, WC_BUTTONW, UnpackCaption,
                BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::edtDest, WC_EDITW, DefaultDest().c_str(), edit, WS_EX_CLIENTEDGE);
    // Long lines wrap (no horizontal scrolling), no scroll bars; Enter types a line break.
    HWND log = MakeControl(TControl::memDebug, WC_EDITW, L"",
                           ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP | WS_GROUP,
                           WS_EX_CLIENTEDGE);
    SendMessageW(log, WM_SETFONT, reinterpret_cast<WPARAM>(LogFont.get()), FALSE);
    SendMessageW(log, EM_SETLIMITTEXT, 0, 0); // as long as memory allows, not 32K characters
    HWND bar = MakeControl(TControl::prgFile, PROGRESS_CLASSW, L"", WS_GROUP);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    MakeControl(TControl::btnPkg, WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::btnDest, WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::chkShowAddr, WC_BUTTONW, L"Показывать адреса",
                BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::chkNoz, WC_BUTTONW, L"Нерасжимать файлы",
                BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::edtZL, WC_EDITW, L"rus.dat", edit, WS_EX_CLIENTEDGE);
    MakeControl(TControl::btnZL, WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::rdbPkg, WC_BUTTONW, L"Файл PKG:",
                BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    MakeControl(TControl::rdbZL, WC_BUTTONW, L"Файл ZL:", BS_AUTORADIOBUTTON);
    MakeControl(TControl::lblDest, WC_STATICW, L"Распаковать в:", SS_LEFT | SS_NOPREFIX | WS_GROUP);
    HWND status = MakeControl(TControl::stsInfo, STATUSCLASSNAMEW, L"",
                              SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | WS_GROUP);
    // The status bar keeps the system's status-bar font.
    SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(StatusFont.get()), FALSE);

    SendMessageW(Control(TControl::rdbPkg), BM_SETCHECK, BST_CHECKED, 0);
    SyncModeControls();
    FocusKept = Control(TControl::edtPkg);

    Ops.Attach({.ShowAddr = Control(TControl::chkShowAddr),
                .RawCopy = Control(TControl::chkNoz),
                .Log = log,
                .Status = status,
                .Progress = bar,
                .Pump = [this] { PumpPending(); }});
    LayOut();
    // A file or folder is dropped on the window as a whole.
    DragAcceptFiles(Hwnd, TRUE);
}

void TMainWindow::Show(int how) {
    ShowWindow(Hwnd, how);
    UpdateWindow(Hwnd);
}

void TMainWindow::LayOut() {
    if (Control(TControl::stsInfo) == nullptr)
        return; // sized while it is made, before its controls
    RECT client{};
    GetClientRect(Hwnd, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int dx = width - DesignWidth;
    const int dy = height - DesignHeight;
    HDWP moves = BeginDeferWindowPos(static_cast<int>(std::size(Places)) + 2);
    const auto place = [&](TControl control, int x, int y, int w, int h) {
        if (moves != nullptr)
            moves = DeferWindowPos(moves, Control(control), nullptr, x, y, w, h,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (const TPlace& p : Places) {
        int x = p.Design.left;
        int w = p.Design.right;
        int h = p.Design.bottom;
        if (p.Anchors & Right)
            (p.Anchors & Left) ? w += dx : x += dx;
        if (p.Anchors & Bottom)
            h += dy;
        place(p.Control, x, p.Design.top, w, h);
    }
    place(TControl::stsInfo, 0, height - StatusHeight, width, StatusHeight);
    place(TControl::prgFile, 0, height - StatusHeight - ProgressHeight, width, ProgressHeight);
    if (moves != nullptr)
        EndDeferWindowPos(moves);
    LayOutStatusParts(Control(TControl::stsInfo));
}

void TMainWindow::SyncModeControls() {
    const bool zl = IsChecked(Control(TControl::rdbZL));
    EnableWindow(Control(TControl::edtZL), zl);
    EnableWindow(Control(TControl::btnZL), zl);
    EnableWindow(Control(TControl::edtPkg), !zl);
    EnableWindow(Control(TControl::btnPkg), !zl);
    EnableWindow(Control(TControl::chkNoz), !zl);
    // Only the chosen radio button is reached by Tab.
    SetTabStop(Control(TControl::rdbPkg), !zl);
    SetTabStop(Control(TControl::rdbZL), zl);
    // The keyboard never stays on a control that was just disabled, nor comes back to one
    // when the window is activated (the mode may change before it is shown, by its arguments).
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(Hwnd, focus) && !IsWindowEnabled(focus))
        SetFocus(Control(zl ? TControl::rdbZL : TControl::rdbPkg));
    if (FocusKept != nullptr && !IsWindowEnabled(FocusKept))
        FocusKept = ModeBox();
}

HWND TMainWindow::ModeBox() const {
    return Control(IsChecked(Control(TControl::rdbZL)) ? TControl::edtZL : TControl::edtPkg);
}

void TMainWindow::BrowseFile(TControl target) {
    // Opened between items of a run, the dialog would otherwise sit over a stale log.
    Ops.Flush();
    if (const auto chosen = dlgOpen.Show(Hwnd))
        SetWindowTextW(Control(target), chosen->c_str());
}

void TMainWindow::btnPkgClick() {
    BrowseFile(TControl::edtPkg);
}

void TMainWindow::btnZLClick() {
    BrowseFile(TControl::edtZL);
}

void TMainWindow::btnDestClick() {
    Ops.Flush(); // as for the file dialog
    const std::wstring folder = Services.BrowseFolder(Hwnd, L"Распаковать в");
    if (!folder.empty()) // cancelling keeps the destination as it was
        SetWindowTextW(Control(TControl::edtDest), folder.c_str());
}

// Files and folders brought in from outside: a drop, or the program's arguments.

bool TMainWindow::TakePath(const std::wstring& path) {
    if (Runs.Running()) // the run took its texts at its start; a change now would only mislead
        return false;
    const std::wstring full = FullPath(path);
    if (IsFolder(full)) {
        SetWindowTextW(Control(TControl::edtDest), full.c_str());
        return true;
    }
    const bool zl = StartsAsZl(Utf8(full));
    SetWindowTextW(Control(zl ? TControl::edtZL : TControl::edtPkg), full.c_str());
    // The mode switches as for a click.
    SendMessageW(Control(TControl::rdbZL), BM_SETCHECK, zl ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(Control(TControl::rdbPkg), BM_SETCHECK, zl ? BST_UNCHECKED : BST_CHECKED, 0);
    SyncModeControls();
    return true;
}

void TMainWindow::TakeArguments(const std::vector<std::wstring>& arguments) {
    if (!arguments.empty())
        TakePath(arguments[0]);
    if (arguments.size() > 1)
        SetWindowTextW(Control(TControl::edtDest), FullPath(arguments[1]).c_str());
}

void TMainWindow::HandleDrop(HDROP drop) {
    const TDrop owned(drop);
    // One local file or folder; several at once are refused.
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1)
        return;
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length + 1u, L'\0');
    path.resize(DragQueryFileW(drop, 0, path.data(), length + 1u));
    if (path.empty() || !Exists(path))
        return;
    TakePath(path);
}

// The unpack button's run control: start a run, confirm a stop, report how the run ended.

void TMainWindow::btnUnPackClick() {
    switch (Runs.State()) {
    case TRunState::Idle:
        RunOnce();
        break;
    case TRunState::Running:
        AskStop();
        break;
    case TRunState::Stopping: // the run is still unwinding: never a run in a run
        break;
    }
}

void TMainWindow::RunOnce() {
    // The texts are taken once, now; edits during the run do not change it.
    const bool archive = IsChecked(Control(TControl::rdbPkg));
    const TRunInput input{archive ? TRunInput::TMode::Archive : TRunInput::TMode::SingleFile,
                          Utf8(WindowText(Control(archive ? TControl::edtPkg : TControl::edtZL))),
                          Utf8(WindowText(Control(TControl::edtDest)))};
    HWND button = Control(TControl::btnUnPack);
    SetWindowTextW(button, StopCaption);
    SetWindowTextW(Control(TControl::memDebug), L"");
    SetStatusPart(Control(TControl::stsInfo), TStatusPart::Overall, L"");
    DragAcceptFiles(Hwnd, FALSE); // a drop during a run is refused at the door
    // Back at idle however the run's end goes, a failure to show it included.
    const TScopeExit idle([this, button] {
        SetWindowTextW(button, UnpackCaption);
        DragAcceptFiles(Hwnd, TRUE);
    });

    const auto end = Runs.Run(input, [&](const TRunEnd& soFar) {
        Ops.Flush();
        // A single-file run lets no message through; a close request made meanwhile is seen now.
        PumpPosted();
        // Still a run while the box is up: a close request made then is kept for its end.
        if (!soFar.Error && !Runs.CloseRequested())
            ShowCompletion(soFar, input.Dest);
        SetWindowTextW(button, UnpackCaption);
    });
    if (!end) // only an idle window starts a run
        return;

    // The error is shown once this handler has been left, the window already back at idle.
    if (end->Error) {
        PendingError = TPendingError{DisplayText(*end->Error), end->ErrorFile, end->CloseRequested};
        PostMessageW(Hwnd, ShowErrorMessage, 0, 0);
    } else if (end->CloseRequested) {
        PostMessageW(Hwnd, WM_CLOSE, 0, 0);
    }
}

void TMainWindow::AskStop() {
    Ops.Flush();
    const TBox question{.Owner = Hwnd,
                        .Caption = L"Стоп",
                        .Text = L"Вы уверены, что хотите прервать?",
                        .Detail = {},
                        .Icon = TBoxIcon::None,
                        .Buttons = TBoxButtons::YesNo};
    if (Services.Box(question) == TBoxAnswer::Yes)
        Runs.Stop();
}

void TMainWindow::ShowCompletion(const TRunEnd& end, const std::string& dest) {
    const TBox done{.Owner = Hwnd,
                    .Caption = AppTitle,
                    .Text = L"Распаковка завершена",
                    .Detail = Wide(SummaryText(end.Tally, end.Seconds)),
                    .Icon = TBoxIcon::None,
                    .Buttons = TBoxButtons::OkOpenFolder};
    if (Services.Box(done) != TBoxAnswer::OpenFolder)
        return;
    // Made absolute as the run resolved it.
    const std::wstring folder = FullPath(Wide(dest));
    if (!Services.OpenFolder(folder))
        Services.Box({.Owner = Hwnd,
                      .Caption = AppTitle,
                      .Text = L"Не удалось открыть папку",
                      .Detail = ShownName(Utf8(folder)),
                      .Icon = TBoxIcon::Warning,
                      .Buttons = TBoxButtons::Ok});
}

void TMainWindow::ShowPendingError() {
    if (!PendingError)
        return;
    const TPendingError error = std::move(*PendingError);
    PendingError.reset();
    // The error's text, and below it the file it concerns; no name can forge a line there.
    Services.Box({.Owner = Hwnd,
                  .Caption = AppTitle,
                  .Text = Wide(ShownText(error.Text)),
                  .Detail = ShownName(error.File),
                  .Icon = TBoxIcon::Error,
                  .Buttons = TBoxButtons::Ok});
    if (error.CloseAfter && Hwnd != nullptr)
        SendMessageW(Hwnd, WM_CLOSE, 0, 0);
}

// Messages.

bool TMainWindow::PreTranslate(MSG& message) {
    if (Hwnd == nullptr || (message.hwnd != Hwnd && !IsChild(Hwnd, message.hwnd)))
        return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE)
        return true; // nothing in the window answers Escape (a multi-line box would close it)
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // Enter on a focused button presses that button; elsewhere it is the unpack button's.
        HWND focus = GetFocus();
        for (TControl button :
             {TControl::btnPkg, TControl::btnZL, TControl::btnDest, TControl::btnUnPack})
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
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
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
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(Hwnd, focus))
            FocusKept = focus;
        return;
    }
    HWND focus = FocusKept;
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
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        switch (static_cast<TControl>(LOWORD(wParam))) {
        case TControl::rdbPkg:
        case TControl::rdbZL:
            SyncModeControls();
            return 0;
        case TControl::btnPkg:
            btnPkgClick();
            return 0;
        case TControl::btnZL:
            btnZLClick();
            return 0;
        case TControl::btnDest:
            btnDestClick();
            return 0;
        case TControl::btnUnPack:
            btnUnPackClick();
            return 0;
        default:
            break;
        }
        break;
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
        const SIZE smallest = OuterSize(MinWidth, MinHeight);
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {smallest.cx, smallest.cy};
        return 0;
    }
    case WM_DROPFILES:
        HandleDrop(reinterpret_cast<HDROP>(wParam));
        return 0;
    case ShowErrorMessage:
        ShowPendingError();
        return 0;
    case WM_CLOSE:
        // During a run the request is kept: the run goes on to its end, then the window closes.
        if (Runs.RequestClose())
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
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!window.PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

} // namespace dorvane::win
