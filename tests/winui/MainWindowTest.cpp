// The Windows window as it starts: its controls, their places, texts and fonts, the keyboard's
// way through them, the mode switch, resizing and the dialogs behind the "..." buttons.
#include "tests/fixtures/ZlBuilder.h"
#include "tests/winui/WindowDriving.h"
#include "winui/LocalFiles.h"
#include "winui/StatusBar.h"
#include "winui/TextMeasure.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <optional>

using namespace dorvane;
using namespace dorvane::win;
using namespace dorvane::win::test;

namespace {

// Creates real main windows, sends them messages as a user's input would, and compares what the
// controls then report with literal values. Tests on the Window fixture share its setup: a box log
// and a window built anew for every test. The WindowDefaults and WindowDialogs tests build their
// own windows, because the environment or the dialog services must be in place before
// construction. Dialogs are replaced by lambdas that record the request and give a prepared
// answer, so the checks run after the clicks. The small helpers above the fixture read a control's
// class, style and font, or compare and print places.
const std::wstring Caption = L"Распаковщик файлов PKG v2.3 для игры \"Кордалия\"";

// Sets an environment variable for one test and puts it back afterwards.
class TEnvironmentGuard {
public:
    // Saves the present value, so the guard must be made before the test changes the variable.
    explicit TEnvironmentGuard(const wchar_t* name) : Name(name) {
        // Windows limits a variable's value to 32767 characters, so this buffer holds the longest
        // one with its terminator.
        std::wstring value(32768, L'\0');
        const DWORD length =
            GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        // The call returns 0 when it has nothing to give and the needed size when the buffer is
        // too small. Was is filled only between these two, where the length is that of the copied
        // text without its terminator.
        if (length > 0 && length < value.size())
            Was = value.substr(0, length);
    }
    // Passing a null value deletes the variable, which is how one that was absent becomes absent
    // again.
    ~TEnvironmentGuard() { SetEnvironmentVariableW(Name, Was ? Was->c_str() : nullptr); }
    // A copy would restore the variable a second time, at a moment of its own, so copying is ruled
    // out.
    TEnvironmentGuard(const TEnvironmentGuard&) = delete;
    TEnvironmentGuard& operator=(const TEnvironmentGuard&) = delete;

private:
    // Only the pointer is kept, so the string must outlive the guard; a literal does.
    const wchar_t* Name;
    std::optional<std::wstring> Was;
};

// The zeroed buffer makes a failed call give an empty string. The system's classes answer with
// their registered spelling, such as "Button", so comparing by exact case works.
std::wstring ClassOf(HWND control) {
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    return name;
}

LONG_PTR StyleOf(HWND control) {
    return GetWindowLongPtrW(control, GWL_STYLE);
}

// The window answers with a font handle that it keeps owning, so nothing is deleted here. If no
// font was set the handle is null, and the structure stays zeroed and fails the comparisons.
LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
}

// In the places compared here, right and bottom hold the width and height, not the far edges: {5,
// 10, 76, 17} is 76 wide and 17 high.
bool SamePlace(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Prints a place for failure messages in the same sense, so {5, 10, 76, 17} reads "5,10 76x17".
std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
           "x" + std::to_string(r.bottom);
}

// Resizes the window so that its client area is `width` x `height`.
void ResizeClient(const TMainWindow& window, int width, int height) {
    // The wanted client area is grown by the frame that the window's own styles give it. Its left
    // and top become negative, so the outer size is the difference of the edges and not right and
    // bottom alone. FALSE says that there is no menu bar.
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(StyleOf(window.Handle())), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE)));
    // The flags keep the position, the stacking order and the active window as they are, so the
    // zeros given for the position are ignored.
    SetWindowPos(window.Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Boxes has to be declared before Form: members are initialised in that order, and the services
// given to Form are made from Boxes. It also means that the log is destroyed after the window.
class Window : public ::testing::Test {
protected:
    TBoxLog Boxes;
    TMainWindow Form{TestServices(Boxes)};
    HWND C(TControl control) const { return Form.Control(control); }
};

TEST_F(Window, CaptionClientSizeAndPlaceOnTheScreen) {
    EXPECT_EQ(TextOf(Form.Handle()), Caption);
    RECT client{};
    GetClientRect(Form.Handle(), &client);
    EXPECT_EQ(client.right, 1008); // the first controls' 648 and the contents pane's 360
    EXPECT_EQ(client.bottom, 471);
    EXPECT_EQ(ClassOf(Form.Handle()), L"DorvaneMainWindow");
    const LONG_PTR style = StyleOf(Form.Handle());
    // WS_OVERLAPPEDWINDOW is several bits together, so the masked style must equal the whole
    // value; a nonzero result would pass with just one of them set.
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW); // sizeable, menu, min, max
    EXPECT_FALSE(IsWindowVisible(Form.Handle())); // shown by the program, not by being made
    // At the centre of the screen's work area.
    RECT work{}, outer{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(Form.Handle(), &outer);
    // The sum of two opposite edges is twice the centre, which avoids halving. A window of odd
    // width in an even area cannot be centred exactly: edges 8 and 1017 in an area from 0 to 1024
    // give 1025 against 1024, hence the tolerance of 1.
    EXPECT_LE(std::abs((outer.left + outer.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((outer.top + outer.bottom) - (work.top + work.bottom)), 1);
    // A class background may be a system colour's index plus one instead of a brush; the one keeps
    // index 0 apart from a null brush.
    EXPECT_EQ(GetClassLongPtrW(Form.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
}

TEST_F(Window, ControlsAsDesigned) {
    const struct {
        TControl Control;
        const wchar_t* Name;
        const wchar_t* Class;
        LONG_PTR Kind; // the button or static kind, or an edit's multi-line style
        const wchar_t* Text;
        RECT Place;
        bool Enabled;
    } table[] = {
        {TControl::rdbPkg,
         L"rdbPkg",
         L"Button",
         BS_AUTORADIOBUTTON,
         L"Файл PKG:",
         {5, 10, 76, 17},
         true},
        {TControl::rdbZL,
         L"rdbZL",
         L"Button",
         BS_AUTORADIOBUTTON,
         L"Файл ZL:",
         {5, 40, 76, 17},
         true},
        {TControl::lblDest,
         L"lblDest",
         L"Static",
         SS_LEFT,
         L"Распаковать в:",
         {5, 70, 78, 13},
         true},
        {TControl::edtPkg, L"edtPkg", L"Edit", 0, L"common.pkg", {90, 5, 393, 21}, true},
        {TControl::edtZL, L"edtZL", L"Edit", 0, L"rus.dat", {90, 35, 392, 21}, false},
        {TControl::btnPkg, L"btnPkg", L"Button", BS_PUSHBUTTON, L"...", {486, 5, 20, 21}, true},
        {TControl::btnZL, L"btnZL", L"Button", BS_PUSHBUTTON, L"...", {486, 35, 20, 21}, false},
        {TControl::btnDest, L"btnDest", L"Button", BS_PUSHBUTTON, L"...", {486, 65, 20, 21}, true},
        {TControl::chkNoz,
         L"chkNoz",
         L"Button",
         BS_AUTOCHECKBOX,
         L"Нерасжимать файлы",
         {511, 10, 131, 17},
         true},
        {TControl::chkShowAddr,
         L"chkShowAddr",
         L"Button",
         BS_AUTOCHECKBOX,
         L"Показывать адреса",
         {511, 40, 131, 16},
         true},
        {TControl::btnUnPack,
         L"btnUnPack",
         L"Button",
         BS_DEFPUSHBUTTON,
         L"Распаковать",
         {511, 65, 131, 21},
         true},
        {TControl::memDebug, L"memDebug", L"Edit", ES_MULTILINE, L"", {5, 95, 637, 336}, true},
        {TControl::prgFile, L"prgFile", L"msctls_progress32", 0, L"", {0, 436, 1008, 16}, true},
        {TControl::stsInfo,
         L"stsInfo",
         L"msctls_statusbar32",
         SBARS_SIZEGRIP,
         L"",
         {0, 452, 1008, 19},
         true},
        // The contents pane at the right of the first controls.
        {TControl::chkKeep,
         L"chkKeep",
         L"Button",
         BS_AUTOCHECKBOX,
         L"Не заменять существующие файлы",
         {653, 10, 350, 17},
         true},
        {TControl::chkAddNew,
         L"chkAddNew",
         L"Button",
         BS_AUTOCHECKBOX,
         L"Добавлять новые файлы",
         {653, 35, 350, 17},
         true},
        {TControl::btnPack,
         L"btnPack",
         L"Button",
         BS_PUSHBUTTON,
         L"Упаковать...",
         {653, 58, 131, 21},
         true},
        {TControl::btnTest,
         L"btnTest",
         L"Button",
         BS_PUSHBUTTON,
         L"Проверить",
         {789, 58, 93, 21},
         true},
        {TControl::lblFilter,
         L"lblFilter",
         L"Static",
         SS_LEFT,
         L"Фильтр:",
         {653, 92, 50, 13},
         true},
        {TControl::edtFilter, L"edtFilter", L"Edit", 0, L"", {708, 88, 295, 21}, true},
        {TControl::tvContents,
         L"tvContents",
         L"SysListView32",
         LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
         L"",
         {653, 118, 350, 132},
         true},
        {TControl::pnlPreview,
         L"pnlPreview",
         L"Edit",
         ES_MULTILINE,
         L"",
         {653, 255, 350, 176},
         true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << std::string(row.Name, row.Name + wcslen(row.Name)));
        HWND control = C(row.Control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ClassOf(control), row.Class);
        const LONG_PTR style = StyleOf(control);
        if (std::wstring(row.Class) == L"Button") {
            EXPECT_EQ(style & BS_TYPEMASK, row.Kind);
        } else if (std::wstring(row.Class) == L"Static") {
            EXPECT_EQ(style & SS_TYPEMASK, row.Kind);
        } else if (std::wstring(row.Class) == L"Edit") {
            EXPECT_EQ(style & ES_MULTILINE, row.Kind); // only the log and the preview have lines
        } else {
            EXPECT_EQ(style & row.Kind, row.Kind);
        }
        if (row.Control != TControl::stsInfo) { // the status bar's text is its parts'
            EXPECT_EQ(TextOf(control), row.Text);
        }
        EXPECT_TRUE(SamePlace(PlaceOf(control), row.Place)) << Show(PlaceOf(control));
        EXPECT_EQ(IsWindowEnabled(control) != FALSE, row.Enabled);
    }
    EXPECT_TRUE(IsChecked(C(TControl::rdbPkg)));
    EXPECT_FALSE(IsChecked(C(TControl::rdbZL)));
    EXPECT_FALSE(IsChecked(C(TControl::chkNoz)));
    EXPECT_FALSE(IsChecked(C(TControl::chkShowAddr)));
    // The log wraps long lines and has no scroll bars.
    const LONG_PTR log = StyleOf(C(TControl::memDebug));
    EXPECT_EQ(log & (WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_READONLY), 0);
    // The preview is read only; the list's columns are the model's.
    EXPECT_EQ(StyleOf(C(TControl::pnlPreview)) & ES_READONLY, ES_READONLY);
    const wchar_t* columns[] = {L"Имя", L"Тип", L"Размер", L"Сжато", L"Адрес"};
    for (int c = 0; c < 5; ++c) {
        wchar_t header[32] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = header;
        column.cchTextMax = 32;
        ASSERT_TRUE(SendMessageW(C(TControl::tvContents), LVM_GETCOLUMNW, c,
                                 reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(header, columns[c]);
    }
    EXPECT_FALSE(IsChecked(C(TControl::chkKeep)));
    EXPECT_EQ(SendMessageW(C(TControl::prgFile), PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(C(TControl::prgFile), PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(C(TControl::prgFile), PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(StatusPartText(C(TControl::stsInfo), TStatusPart::Item), L"");
    EXPECT_EQ(StatusPartText(C(TControl::stsInfo), TStatusPart::Overall), L"");
    EXPECT_TRUE(Form.Runner().Stopped());
}

TEST_F(Window, Fonts) {
    for (TControl control :
         {TControl::rdbPkg, TControl::rdbZL, TControl::lblDest, TControl::edtPkg, TControl::edtZL,
          TControl::edtDest, TControl::btnPkg, TControl::btnZL, TControl::btnDest, TControl::chkNoz,
          TControl::chkShowAddr, TControl::btnUnPack}) {
        const LOGFONTW font = FontOf(C(control));
        EXPECT_STREQ(font.lfFaceName, L"Tahoma") << static_cast<int>(control);
        EXPECT_EQ(font.lfHeight, -11) << static_cast<int>(control);
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET) << static_cast<int>(control);
    }
    const LOGFONTW log = FontOf(C(TControl::memDebug));
    EXPECT_STREQ(log.lfFaceName, L"Courier New");
    EXPECT_EQ(log.lfHeight, -13);
    EXPECT_EQ(log.lfCharSet, DEFAULT_CHARSET);
    // Whatever the system's code page, the faces found draw the window's Cyrillic and the log's
    // columns line up: TrueType, every letter there, the log's all one width.
    for (TControl control : {TControl::rdbPkg, TControl::memDebug}) {
        SCOPED_TRACE(static_cast<int>(control));
        HWND shown = C(control);
        HDC dc = GetDC(shown);
        HGDIOBJ was =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(shown, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
        EXPECT_TRUE(metrics.tmPitchAndFamily & TMPF_TRUETYPE);
        const std::wstring letters = L"Распаковать в: ЁЖЩЪЫЭЮЯ ёжщъыэюя";
        std::vector<WORD> glyphs(letters.size());
        ASSERT_NE(GetGlyphIndicesW(dc, letters.c_str(), static_cast<int>(letters.size()),
                                   glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS),
                  GDI_ERROR);
        for (std::size_t i = 0; i < letters.size(); ++i)
            EXPECT_NE(glyphs[i], 0xFFFF) << i;
        if (control == TControl::memDebug) {
            // The bit says "not fixed pitch" when set.
            EXPECT_FALSE(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
            EXPECT_EQ(TTextMeasure(shown).Width(std::wstring_view(L"ЖЖЖЖ")),
                      TTextMeasure(shown).Width(std::wstring_view(L"iiii")));
        }
        SelectObject(dc, was);
        ReleaseDC(shown, dc);
    }
    // The status bar keeps the system's status-bar font.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const LOGFONTW status = FontOf(C(TControl::stsInfo));
    EXPECT_STREQ(status.lfFaceName, metrics.lfStatusFont.lfFaceName);
    EXPECT_EQ(status.lfHeight, metrics.lfStatusFont.lfHeight);
}

TEST_F(Window, TabGoesThroughTheControlsInOrderAndFocusStartsInTheArchiveBox) {
    Form.Show(SW_SHOWNORMAL);
    PumpAll(Form);
    EXPECT_EQ(GetFocus(), C(TControl::edtPkg));
    const struct {
        bool Zl;
        std::vector<TControl> Order; // from the first, and round to it again
    } modes[] = {
        {false,
         {TControl::edtPkg, TControl::btnUnPack, TControl::edtDest, TControl::memDebug,
          TControl::btnPkg, TControl::btnDest, TControl::chkShowAddr, TControl::chkNoz,
          TControl::rdbPkg, TControl::chkKeep, TControl::chkAddNew, TControl::btnPack,
          TControl::btnTest, TControl::edtFilter, TControl::tvContents, TControl::pnlPreview,
          TControl::edtPkg}},
        {true,
         {TControl::btnUnPack, TControl::edtDest, TControl::memDebug, TControl::btnDest,
          TControl::chkShowAddr, TControl::edtZL, TControl::btnZL, TControl::rdbZL,
          TControl::btnPack, TControl::btnTest, TControl::edtFilter, TControl::tvContents,
          TControl::pnlPreview, TControl::btnUnPack}},
    };
    for (const auto& mode : modes) {
        if (mode.Zl)
            Click(C(TControl::rdbZL));
        SetFocus(C(mode.Order.front()));
        // Tab, as the program's loop hands it to the window.
        for (std::size_t i = 1; i < mode.Order.size(); ++i) {
            Deliver(Form, GetFocus(), WM_KEYDOWN, VK_TAB);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), static_cast<int>(mode.Order[i]))
                << "zl " << mode.Zl << " step " << i;
        }
        // Shift+Tab goes the other way.
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        Deliver(Form, GetFocus(), WM_KEYDOWN, VK_TAB);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), static_cast<int>(mode.Order[mode.Order.size() - 2]))
            << "zl " << mode.Zl;
    }
    EXPECT_FALSE(StyleOf(C(TControl::prgFile)) & WS_TABSTOP);
}

// Alt with a caption's letter, in either case and Cyrillic as typed: an edit box (a label's)
// takes the keyboard, a button or check box is clicked; each such control's tip names it.
TEST_F(Window, AltWithACaptionsLetterReachesItsControlAndTheTipsNameIt) {
    Form.Show(SW_SHOWNORMAL);
    PumpAll(Form);
    const struct {
        wchar_t Typed;
        TControl Focused;
        TControl Checked; // the check box or radio button clicked, else the focused control
    } cases[] = {
        {L'ф', TControl::edtFilter, TControl::edtFilter},
        {L'В', TControl::edtDest, TControl::edtDest},
        {L'з', TControl::chkKeep, TControl::chkKeep},
        {L'Д', TControl::chkAddNew, TControl::chkAddNew},
        {L'н', TControl::chkNoz, TControl::chkNoz},
        {L'z', TControl::rdbZL, TControl::rdbZL},
        {L'K', TControl::rdbPkg, TControl::rdbPkg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Focused));
        SetFocus(C(TControl::memDebug));
        const bool was = IsChecked(C(c.Checked));
        EXPECT_TRUE(Deliver(Form, GetFocus(), WM_SYSCHAR, c.Typed));
        PumpAll(Form);
        EXPECT_EQ(GetFocus(), C(c.Focused));
        if (c.Checked == TControl::chkKeep || c.Checked == TControl::chkNoz ||
            c.Checked == TControl::chkAddNew) {
            EXPECT_NE(IsChecked(C(c.Checked)), was); // clicked: toggled
        } else if (c.Checked == TControl::rdbZL || c.Checked == TControl::rdbPkg) {
            EXPECT_TRUE(IsChecked(C(c.Checked)));
        }
    }
    SetFocus(C(TControl::memDebug));
    Deliver(Form, GetFocus(), WM_SYSCHAR, L'q'); // no control's letter: the focus stays
    PumpAll(Form);
    EXPECT_EQ(GetFocus(), C(TControl::memDebug));
    // The captions keep their texts: no '&' in them.
    EXPECT_EQ(TextOf(C(TControl::chkKeep)), L"Не заменять существующие файлы");

    HWND tips = Form.MnemonicTips();
    ASSERT_NE(tips, nullptr);
    const struct {
        TControl Control;
        const wchar_t* Tip;
    } named[] = {{TControl::chkKeep, L"Alt+З"},   {TControl::chkAddNew, L"Alt+Д"},
                 {TControl::btnPack, L"Alt+У"},   {TControl::btnTest, L"Alt+Т"},
                 {TControl::lblFilter, L"Alt+Ф"}, {TControl::edtFilter, L"Alt+Ф"},
                 {TControl::edtDest, L"Alt+В"},   {TControl::btnUnPack, L"Alt+Р"}};
    for (const auto& n : named) {
        wchar_t text[80] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = Form.Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(C(n.Control));
        tool.lpszText = text;
        SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
        EXPECT_STREQ(text, n.Tip) << static_cast<int>(n.Control);
    }
}

// The log takes keys itself; Tab still moves on, and types nothing.
TEST_F(Window, TabInTheLogMovesTheFocusOn) {
    Form.Show(SW_SHOWNORMAL);
    PumpAll(Form);
    HWND log = C(TControl::memDebug);
    // With known text in the log, a tab character typed into it would show in the comparison
    // below.
    SetWindowTextW(log, L"GRP : C:\\out");
    SetFocus(log);
    Deliver(Form, log, WM_KEYDOWN, VK_TAB);
    // btnPkg follows the log in the PKG order tested above.
    EXPECT_EQ(GetFocus(), C(TControl::btnPkg));
    EXPECT_EQ(TextOf(log), L"GRP : C:\\out");
    // Escape there leaves the window as it is (a multi-line box would otherwise close it).
    SetFocus(log);
    EXPECT_TRUE(Deliver(Form, log, WM_KEYDOWN, VK_ESCAPE));
    // A request to close would come as a posted message, so the queue is emptied before looking at
    // the window.
    PumpAll(Form);
    EXPECT_NE(Form.Handle(), nullptr);
}

// The two radio buttons count as a single stop for Tab, so the style has to move with the choice.
// Both buttons are checked after each click, and the way back is tried as well, because a style
// that was only added would leave two stops.
TEST_F(Window, OnlyTheChosenRadioButtonIsATabStop) {
    EXPECT_TRUE(StyleOf(C(TControl::rdbPkg)) & WS_TABSTOP);
    EXPECT_FALSE(StyleOf(C(TControl::rdbZL)) & WS_TABSTOP);
    Click(C(TControl::rdbZL));
    EXPECT_FALSE(StyleOf(C(TControl::rdbPkg)) & WS_TABSTOP);
    EXPECT_TRUE(StyleOf(C(TControl::rdbZL)) & WS_TABSTOP);
    Click(C(TControl::rdbPkg));
    EXPECT_TRUE(StyleOf(C(TControl::rdbPkg)) & WS_TABSTOP);
    EXPECT_FALSE(StyleOf(C(TControl::rdbZL)) & WS_TABSTOP);
}

TEST_F(Window, ModeSwitchingEnablesTheChosenRow) {
    // Sets the tick directly and before any switch, so that the loop can see whether disabling the
    // box loses it.
    SendMessageW(C(TControl::chkNoz), BM_SETCHECK, BST_CHECKED, 0);
    // ZL comes first because the window starts in PKG mode; the second step then shows that
    // everything disabled by the first is enabled again.
    const struct {
        TControl Radio;
        std::vector<TControl> Enabled, Disabled;
    } steps[] = {
        {TControl::rdbZL,
         {TControl::edtZL, TControl::btnZL, TControl::chkShowAddr, TControl::edtDest,
          TControl::btnDest, TControl::btnUnPack},
         {TControl::edtPkg, TControl::btnPkg, TControl::chkNoz}},
        {TControl::rdbPkg,
         {TControl::edtPkg, TControl::btnPkg, TControl::chkNoz, TControl::chkShowAddr,
          TControl::edtDest, TControl::btnDest, TControl::btnUnPack},
         {TControl::edtZL, TControl::btnZL}},
    };
    for (const auto& step : steps) {
        Click(C(step.Radio));
        EXPECT_TRUE(IsChecked(C(step.Radio)));
        // The two states must differ, so exactly one of the buttons is chosen.
        EXPECT_NE(IsChecked(C(TControl::rdbPkg)), IsChecked(C(TControl::rdbZL)));
        for (TControl c : step.Enabled)
            EXPECT_TRUE(IsWindowEnabled(C(c))) << static_cast<int>(c);
        for (TControl c : step.Disabled)
            EXPECT_FALSE(IsWindowEnabled(C(c))) << static_cast<int>(c);
        EXPECT_TRUE(IsChecked(C(TControl::chkNoz))); // the tick stays while disabled
    }
}

TEST_F(Window, ResizingFollowsTheAnchors) {
    // The first controls and the pane share a change of width, half each (narrower here: the
    // the window is not to grow past the screen of a small display).
    ResizeClient(Form, 1008 - 100, 471 + 100);
    const struct {
        TControl Control;
        RECT Place;
    } table[] = {
        {TControl::edtPkg, {90, 5, 343, 21}},         {TControl::edtZL, {90, 35, 342, 21}},
        {TControl::btnPkg, {436, 5, 20, 21}},         {TControl::chkNoz, {461, 10, 131, 17}},
        {TControl::btnUnPack, {461, 65, 131, 21}},    {TControl::rdbZL, {5, 40, 76, 17}},
        {TControl::lblDest, {5, 70, 78, 13}},         {TControl::memDebug, {5, 95, 587, 436}},
        {TControl::stsInfo, {0, 552, 908, 19}},       {TControl::prgFile, {0, 536, 908, 16}},
        {TControl::chkKeep, {603, 10, 300, 17}},      {TControl::lblFilter, {603, 92, 50, 13}},
        {TControl::chkAddNew, {603, 35, 300, 17}},    {TControl::btnPack, {603, 58, 131, 21}},
        {TControl::btnTest, {739, 58, 93, 21}},       {TControl::edtFilter, {658, 88, 245, 21}},
        {TControl::tvContents, {603, 118, 300, 182}}, {TControl::pnlPreview, {603, 305, 300, 226}},
    };
    for (const auto& row : table)
        EXPECT_TRUE(SamePlace(PlaceOf(C(row.Control)), row.Place))
            << static_cast<int>(row.Control) << ": " << Show(PlaceOf(C(row.Control)));
}

TEST_F(Window, SmallestSizeIsTheDesignedOne) {
    MINMAXINFO limits{};
    // This is the message Windows sends to learn a window's size limits. Sending it directly reads
    // the limits without dragging a border.
    SendMessageW(Form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // Adjusting an empty rectangle leaves just the frame's own width and height. Taking these from
    // the outer limits gives client sizes that do not depend on the system's border widths.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(StyleOf(Form.Handle())), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Form.Handle(), GWL_EXSTYLE)));
    // The first controls at their smallest (527) and the pane narrowed as much (360 - 121).
    EXPECT_EQ(limits.ptMinTrackSize.x - (frame.right - frame.left), 766);
    EXPECT_EQ(limits.ptMinTrackSize.y - (frame.bottom - frame.top), 243);
}

TEST(WindowDefaults, DestinationIsKordalInTheUsersProfile) {
    // Made before the first change, so the real profile path returns even if an assertion leaves
    // the test early.
    const TEnvironmentGuard guard(L"USERPROFILE");
    // A closing backslash must not be doubled, and a drive's root, which cannot lose its
    // backslash, must get no second one either.
    const struct {
        const wchar_t* Profile;
        const wchar_t* Dest;
    } cases[] = {
        {L"C:\\Users\\ирина", L"C:\\Users\\ирина\\Kordal"},
        {L"D:\\profiles\\x\\", L"D:\\profiles\\x\\Kordal"},
        {L"C:\\", L"C:\\Kordal"},
    };
    for (const auto& c : cases) {
        SetEnvironmentVariableW(L"USERPROFILE", c.Profile);
        TBoxLog boxes;
        // The default is worked out while the window is being made, so the variable is set first
        // and each case has a window of its own.
        const TMainWindow form(TestServices(boxes));
        EXPECT_EQ(TextOf(form.Control(TControl::edtDest)), c.Dest);
    }
    // Without the variable, the shell names the profile folder.
    SetEnvironmentVariableW(L"USERPROFILE", nullptr);
    TBoxLog boxes;
    const TMainWindow form(TestServices(boxes));
    const std::wstring dest = TextOf(form.Control(TControl::edtDest));
    // The ending "\Kordal" has 7 characters; a shorter text would make the subtraction below wrap
    // round.
    ASSERT_GE(dest.size(), 7u);
    EXPECT_EQ(dest.substr(dest.size() - 7), L"\\Kordal");
    // The real profile path is not known here, so the test asks only for more than a drive's root:
    // longer than the 9 characters of "C:\Kordal".
    EXPECT_GT(dest.size(), std::wstring(L"C:\\Kordal").size());
}

// One dialog for both "..." buttons: it opens on the name last chosen through either, never on
// an edit box's text, and with the filter of the row it fills.
TEST(WindowDialogs, FileDialogIsSharedAndRemembersTheNameWithEachRowsFilter) {
    // Holds copies of the strings, because the pointers in the request are good only during the
    // call.
    struct TAsked {
        std::wstring Initial;
        std::wstring Filter;
        DWORD FilterIndex;
        DWORD Flags;
        HWND Owner;
    };
    std::vector<TAsked> asked;
    // Empty stands for a cancelled dialog. The lambda below holds it by reference, so changing it
    // between clicks changes the next answer.
    std::optional<std::pair<std::wstring, DWORD>> answer;
    TBoxLog boxes;
    TMainWindow::TServices services = TestServices(boxes);
    services.OpenFile = [&](OPENFILENAMEW& dialog) {
        std::wstring filter;
        // A filter is a run of null-terminated strings that ends with an empty one. They are
        // joined with bars, so that it can be compared as one string.
        for (const wchar_t* p = dialog.lpstrFilter; *p != L'\0'; p += wcslen(p) + 1)
            filter += std::wstring(p) + L'|';
        asked.push_back(
            {dialog.lpstrFile, filter, dialog.nFilterIndex, dialog.Flags, dialog.hwndOwner});
        if (!answer)
            return false;
        // As the system's dialog does, the answer is written back into the caller's buffer and
        // filter index.
        wcscpy(dialog.lpstrFile, answer->first.c_str());
        dialog.nFilterIndex = answer->second;
        return true;
    };
    TMainWindow form(services);
    HWND edtPkg = form.Control(TControl::edtPkg);
    HWND edtZL = form.Control(TControl::edtZL);

    Click(form.Control(TControl::btnPkg)); // cancelled
    EXPECT_EQ(TextOf(edtPkg), L"common.pkg");
    // The filter the user chose last is not kept: each row opens on its own.
    answer = {L"C:\\games\\chosen.pkg", 3};
    Click(form.Control(TControl::btnPkg));
    EXPECT_EQ(TextOf(edtPkg), L"C:\\games\\chosen.pkg");
    // btnZL is disabled until this mode is chosen.
    Click(form.Control(TControl::rdbZL));
    // This text differs from the name chosen last, so the next request shows which of the two the
    // dialog opens on.
    SetWindowTextW(edtZL, L"typed.dat");
    answer.reset();
    Click(form.Control(TControl::btnZL)); // cancelled: the box keeps its text
    EXPECT_EQ(TextOf(edtZL), L"typed.dat");
    answer = {L"C:\\games\\rus.dat", 3};
    Click(form.Control(TControl::btnZL));
    EXPECT_EQ(TextOf(edtZL), L"C:\\games\\rus.dat");
    EXPECT_EQ(TextOf(edtPkg), L"C:\\games\\chosen.pkg");

    ASSERT_EQ(asked.size(), 4u);
    // The first answer is a cancel, so the second request still starts empty. The third opens on
    // the name chosen through btnPkg, not on "typed.dat", and the fourth repeats it because the
    // third was cancelled. The index is 1 or 2 by row, although the accepted answers set it to 3.
    const struct {
        const wchar_t* Initial;
        DWORD FilterIndex;
    } expected[] = {
        {L"", 1}, {L"", 1}, {L"C:\\games\\chosen.pkg", 2}, {L"C:\\games\\chosen.pkg", 2}};
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].Initial, expected[i].Initial) << i;
        EXPECT_EQ(asked[i].FilterIndex, expected[i].FilterIndex) << i;
        EXPECT_EQ(asked[i].Filter, L"Архивы PKG (*.pkg)|*.pkg|Файлы ZL (*.dat;*.zl)|*.dat;*.zl|"
                                   L"Все файлы (*)|*|")
            << i;
        EXPECT_EQ(asked[i].Owner, form.Handle()) << i;
        // The typed name's folder must exist; the file itself need not; no read-only box.
        EXPECT_EQ(asked[i].Flags & (OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING),
                  static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING));
        // Kept apart from the flags above because this one must be absent.
        EXPECT_EQ(asked[i].Flags & OFN_FILEMUSTEXIST, 0u) << i;
    }
}

// The pack button asks for its output with the save dialog: the open dialog's filters, the mode's
// chosen, a name suggested beside the input, and a question before a file is replaced. In ZL mode
// with nothing unpacked, the file to pack is asked for first, with every file shown. A cancel
// starts nothing.
TEST(WindowDialogs, SaveDialogNamesThePackingsOutput) {
    struct TAsked {
        bool Save;
        std::wstring Initial;
        std::wstring Filter;
        DWORD FilterIndex;
        DWORD Flags;
        std::wstring Title;
        HWND Owner;
    };
    std::vector<TAsked> asked;
    // Makes one recorder for each kind of dialog. The flag is captured by value, since the
    // parameter is gone by the time the dialog is asked for, while the shared list is captured by
    // reference and keeps the requests in order.
    const auto record = [&](bool save) {
        return [&asked, save](OPENFILENAMEW& dialog) {
            std::wstring filter;
            for (const wchar_t* p = dialog.lpstrFilter; *p != L'\0'; p += wcslen(p) + 1)
                filter += std::wstring(p) + L'|';
            // The title may be null, which a wide string cannot be made from, so it is recorded as
            // empty.
            asked.push_back({save, dialog.lpstrFile, filter, dialog.nFilterIndex, dialog.Flags,
                             dialog.lpstrTitle == nullptr ? L"" : dialog.lpstrTitle,
                             dialog.hwndOwner});
            if (!save)
                wcscpy(dialog.lpstrFile, L"C:\\mine.txt");
            return !save; // the file to pack is chosen; the output is cancelled
        };
    };
    // The folder starts empty and nothing creates the output folder, so ZL mode finds no unpacked
    // file to take.
    const TTestFolder dir;
    TBoxLog boxes;
    TMainWindow::TServices services = TestServices(boxes);
    services.OpenFile = record(false);
    services.SaveFile = record(true);
    TMainWindow form(services);
    SetWindowTextW(form.Control(TControl::edtPkg), (dir / L"game.pkg").c_str());
    SetWindowTextW(form.Control(TControl::edtDest), (dir / L"out").c_str());
    Click(form.Control(TControl::btnPack));
    Click(form.Control(TControl::rdbZL));
    SetWindowTextW(form.Control(TControl::edtZL), (dir / L"rus.dat").c_str());
    Click(form.Control(TControl::btnPack));
    // Anything that had been started by mistake gets its chance to run and leave traces before the
    // checks.
    PumpAll(form);

    // The loop below indexes the expected rows by the requests, so their number has to be right
    // first.
    ASSERT_EQ(asked.size(), 3u);
    const std::wstring filters =
        L"Архивы PKG (*.pkg)|*.pkg|Файлы ZL (*.dat;*.zl)|*.dat;*.zl|Все файлы (*)|*|";
    // One request comes from the PKG click and two from the ZL click. PKG suggests "game-new.pkg"
    // for "game.pkg" under filter 1; ZL first asks for its input under filter 3, then suggests
    // "rus.dat" in the archive's folder under filter 2.
    const struct {
        bool Save;
        std::wstring Initial;
        DWORD FilterIndex;
    } expected[] = {{true, dir / L"game-new.pkg", 1}, {false, L"", 3}, {true, dir / L"rus.dat", 2}};
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].Save, expected[i].Save) << i;
        EXPECT_EQ(asked[i].Initial, expected[i].Initial) << i;
        EXPECT_EQ(asked[i].FilterIndex, expected[i].FilterIndex) << i;
        EXPECT_EQ(asked[i].Filter, filters) << i;
        EXPECT_EQ(asked[i].Owner, form.Handle()) << i;
        if (asked[i].Save) {
            EXPECT_EQ(asked[i].Title, L"Упаковать в") << i;
            EXPECT_EQ(asked[i].Flags & (OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST),
                      static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST))
                << i;
        }
    }
    // The three checks together show that the cancels had no effect: no box, no line in the log
    // and no file written.
    EXPECT_TRUE(boxes.Seen.empty());
    EXPECT_TRUE(LogLines(form).empty());
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// A ZL file packed from what its unpacking wrote, to the name the save dialog gives, ends in the
// packing's completion box.
TEST(WindowDialogs, APackingRunsFromTheButtonToItsBox) {
    const TTestFolder dir;
    fs::create_directories(dir.Path() / "out");
    // The file has the archive's own name inside the output folder, which is where the packing
    // looks for it, so no open dialog is needed. Its seven Cyrillic letters take two bytes each in
    // UTF-8, which makes the 14 bytes expected in the box.
    WriteBytes(dir / L"out\\rus.dat", fixtures::ToBytes("перевод"));
    TBoxLog boxes;
    TMainWindow::TServices services = TestServices(boxes);
    services.SaveFile = [&](OPENFILENAMEW& dialog) {
        wcscpy(dialog.lpstrFile, (dir / L"packed.dat").c_str());
        return true;
    };
    TMainWindow form(services);
    // The services need the log before the window exists, so the window's address can be given to
    // the log only now.
    boxes.Window = &form;
    Click(form.Control(TControl::rdbZL));
    SetWindowTextW(form.Control(TControl::edtZL), (dir / L"rus.dat").c_str());
    SetWindowTextW(form.Control(TControl::edtDest), (dir / L"out").c_str());
    Click(form.Control(TControl::btnPack));
    // The packing goes on after the click returns, so messages are handled here before the results
    // are read.
    PumpAll(form);
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Box.Text, L"Упаковка завершена");
    // Recorded while the box was up: the caption is still the one for stopping, so the box comes
    // before the window returns to rest.
    EXPECT_EQ(boxes.Seen[0].ButtonCaption, L"Прервать");
    // A search backwards from position 0 can match only at the start, so this tests the beginning
    // and leaves the rest of the line open.
    EXPECT_EQ(boxes.Seen[0].Box.Detail.rfind(L"Файлов: 1, папок: 0, 14 Б", 0), 0u);
    const fixtures::TBytes packed = ReadBytes(dir / L"packed.dat");
    // The four bytes read next must exist.
    ASSERT_GE(packed.size(), 4u);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "ZL02");
    // The button is usable again after the run, while chkAddNew stays disabled because the window
    // is still in ZL mode.
    EXPECT_TRUE(IsWindowEnabled(form.Control(TControl::btnPack)));
    EXPECT_FALSE(IsWindowEnabled(form.Control(TControl::chkAddNew)));
}

TEST(WindowDialogs, FolderPickerSetsTheDestinationAndCancelKeepsIt) {
    // Starts empty, which is how the picker reports a cancel. The lambda reads it by reference, so
    // the second click gets the path assigned in between.
    std::wstring answer;
    std::vector<std::pair<HWND, std::wstring>> asked;
    TBoxLog boxes;
    TMainWindow::TServices services = TestServices(boxes);
    services.BrowseFolder = [&](HWND owner, const std::wstring& title) {
        asked.emplace_back(owner, title);
        return answer;
    };
    TMainWindow form(services);
    HWND edtDest = form.Control(TControl::edtDest);
    // The starting text depends on the user's profile, so it is read and not written out.
    const std::wstring before = TextOf(edtDest);
    Click(form.Control(TControl::btnDest));
    EXPECT_EQ(TextOf(edtDest), before);
    answer = L"E:\\Игры\\Распаковано";
    Click(form.Control(TControl::btnDest));
    EXPECT_EQ(TextOf(edtDest), answer);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, form.Handle());
    EXPECT_EQ(asked[0].second, L"Распаковать в");
}

} // namespace
