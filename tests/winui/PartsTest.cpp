// The window program's parts beside the window: its command line, the system's boxes as the
// window asks for them, the status bar's parts.
#include "tests/winui/WindowDriving.h"

#include "platform/TextWindows.h"
#include "window/WindowModel.h"
#include "winui/Accessibility.h"
#include "winui/Arguments.h"
#include "winui/Boxes.h"
#include "winui/LocalFiles.h"
#include "winui/Mnemonics.h"
#include "winui/StatusBar.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <map>

using namespace dorvane;
using namespace dorvane::win;
using namespace dorvane::win::test;

namespace {

TEST(ProgramArguments, FileDestAndTheQuestions) {
    using TWhat = TArguments::TWhat;
    const struct {
        std::vector<std::wstring> Arguments;
        TWhat What;
        std::vector<std::wstring> Paths;
    } cases[] = {
        {{}, TWhat::Window, {}},
        {{L"common.pkg"}, TWhat::Window, {L"common.pkg"}},
        {{L"C:\\a b\\rus.dat", L"D:\\куда"}, TWhat::Window, {L"C:\\a b\\rus.dat", L"D:\\куда"}},
        {{L"a", L"b", L"c"}, TWhat::Bad, {}},
        {{L"--help"}, TWhat::Help, {}},
        {{L"/?"}, TWhat::Help, {}},
        {{L"a", L"-h"}, TWhat::Help, {}},
        {{L"--version"}, TWhat::Version, {}},
        {{L"-x"}, TWhat::Bad, {}},
        {{L"--", L"-name.pkg"}, TWhat::Window, {L"-name.pkg"}},
        {{L"-"}, TWhat::Window, {L"-"}},
    };
    for (const auto& c : cases) {
        const TArguments read = ReadArguments(c.Arguments);
        EXPECT_EQ(read.What, c.What) << c.Arguments.size();
        EXPECT_EQ(read.Paths, c.Paths) << c.Arguments.size();
        EXPECT_EQ(read.Problem.empty(), c.What != TWhat::Bad) << c.Arguments.size();
    }
    EXPECT_NE(ReadArguments({L"a", L"b", L"c"}).Problem.find(L"c"), std::wstring::npos);
    EXPECT_NE(ReadArguments({L"-x"}).Problem.find(L"-x"), std::wstring::npos);
}

// A screen reader is told a name for the controls whose caption does not say it, and only for
// those. (Wine has no annotation service, so that its taking them is not tried here.)
TEST(AccessibleNames, GivenWhereTheCaptionDoesNotSayIt) {
    std::map<TControl, std::wstring> names;
    for (const auto& [control, name] : NamesToGive())
        names[control] = name;
    const std::map<TControl, std::wstring> some = {{TControl::edtPkg, L"Файл PKG"},
                                                   {TControl::btnPkg, L"Выбрать файл PKG"},
                                                   {TControl::memDebug, L"Журнал"},
                                                   {TControl::edtFilter, L"Фильтр"},
                                                   {TControl::tvContents, L"Содержимое архива"},
                                                   {TControl::pnlPreview, L"Просмотр"},
                                                   {TControl::btnPack, L"Упаковать"}};
    for (const auto& [control, name] : some)
        EXPECT_EQ(names[control], name) << static_cast<int>(control);
    for (const TControl captioned :
         {TControl::chkKeep, TControl::btnUnPack, TControl::chkNoz, TControl::chkAddNew})
        EXPECT_EQ(names.count(captioned), 0u) << static_cast<int>(captioned);
}

TEST(Mnemonics, TheLetterInEitherCaseAndItsTip) {
    EXPECT_EQ(MnemonicOf(L'з'), TControl::chkKeep);
    EXPECT_EQ(MnemonicOf(L'З'), TControl::chkKeep);
    EXPECT_EQ(MnemonicOf(L'k'), TControl::rdbPkg);
    EXPECT_EQ(MnemonicOf(L'ф'), TControl::lblFilter);
    EXPECT_EQ(MnemonicOf(L'x'), std::nullopt);
    EXPECT_EQ(MnemonicTip(TControl::chkKeep), L"Alt+З");
    EXPECT_EQ(MnemonicTip(TControl::edtPkg), L"");
}

TEST(LocalFiles, BelowFolderAndFullPath) {
    const struct {
        const wchar_t* Folder;
        const wchar_t* Path;
    } cases[] = {
        {L"C:\\Users\\a", L"C:\\Users\\a\\Kordal"},
        {L"C:\\Users\\a\\\\", L"C:\\Users\\a\\Kordal"},
        {L"C:/Users/a/", L"C:/Users/a\\Kordal"},
        {L"", L"\\Kordal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Wide(BelowFolder(Utf8(c.Folder), "Kordal")), c.Path) << c.Folder;
    TTestFolder dir;
    SetCurrentDirectoryW(dir.Path().c_str());
    EXPECT_EQ(FullPath(L"x\\..\\y.pkg"), dir / L"y.pkg");
    EXPECT_EQ(FullPath(L""), L"");
    SetCurrentDirectoryW(fs::temp_directory_path().c_str());
}

TEST(StatusBar, TheOverallPartFitsItsTextAtTheRight) {
    TBoxLog boxes;
    TMainWindow form(TestServices(boxes));
    HWND status = form.Control(TControl::stsInfo);
    const auto rights = [&] {
        int r[2] = {};
        EXPECT_EQ(SendMessageW(status, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(r)), 2);
        return std::pair<int, int>(r[0], r[1]);
    };
    const int empty = rights().first;
    SetStatusPart(status, TStatusPart::Overall, L"1 234 из 5 678 файлов · 21 %");
    const int filled = rights().first;
    EXPECT_LT(filled, empty - 60);  // the part grew to the left for the text
    EXPECT_EQ(rights().second, -1); // and reaches the right edge
    SetStatusPart(status, TStatusPart::Item, L"C:\\out\\a\tb");
    EXPECT_EQ(StatusPartText(status, TStatusPart::Item), L"C:\\out\\a\tb");
    EXPECT_EQ(StatusPartText(status, TStatusPart::Overall), L"1 234 из 5 678 файлов · 21 %");
    SetStatusPart(status, TStatusPart::Overall, L"");
    EXPECT_EQ(rights().first, empty);
}

// What a test saw of a box while it was up.
struct TFound {
    std::wstring Caption;
    std::vector<std::wstring> Texts;   // every child's text
    std::map<std::wstring, LONG> Tops; // where each text's control starts, down the box
    HWND Box = nullptr;
};

// The system's own boxes, answered from a timer as a person would answer them.
class SystemBoxes : public ::testing::Test {
protected:
    static inline TFound Found;
    static inline std::function<void(HWND)> Press;
    static inline int Ticks = 0;
    static inline std::map<std::wstring, LONG> LastTops;

    static BOOL CALLBACK CollectChild(HWND child, LPARAM) {
        const std::wstring text = TextOf(child);
        if (!text.empty()) {
            Found.Texts.push_back(text);
            RECT r{};
            GetWindowRect(child, &r);
            Found.Tops[text] = r.top;
        }
        return TRUE;
    }
    static BOOL CALLBACK FindBox(HWND window, LPARAM) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(window))
            return TRUE;
        Found.Box = window;
        return FALSE;
    }
    // Looks for the box at every tick, and answers it until it is gone.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        TFound now;
        std::swap(now, Found);
        EnumThreadWindows(GetCurrentThreadId(), FindBox, 0);
        if (Found.Box == nullptr) {
            std::swap(now, Found);
            return;
        }
        Found.Caption = TextOf(Found.Box);
        EnumChildWindows(Found.Box, CollectChild, 0);
        if (++Ticks > 100) { // five seconds: the answer did not close it
            ADD_FAILURE() << "the box stayed up";
            EndDialog(Found.Box, 0);
            return;
        }
        // Answered once its layout has settled: the same at two ticks in a row.
        if (Found.Tops != LastTops) {
            LastTops = Found.Tops;
            return;
        }
        Press(Found.Box);
    }
    // Shows `box`, owned by a window of the test's, and answers it once it is up with `press`.
    TBoxAnswer ShowAndAnswer(TBox box, std::function<void(HWND)> press) {
        TBoxLog boxes;
        TMainWindow owner(TestServices(boxes));
        owner.Show(SW_SHOWNORMAL);
        box.Owner = owner.Handle();
        Press = std::move(press);
        Found = TFound();
        Ticks = 0;
        LastTops.clear();
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, Tick);
        const TBoxAnswer answer = ShowBox(box);
        KillTimer(nullptr, timer);
        return answer;
    }
    bool Holds(const std::wstring& text) const {
        return std::find(Found.Texts.begin(), Found.Texts.end(), text) != Found.Texts.end();
    }
};

// Clicks the box's button that reads `caption`, as the mouse does.
std::function<void(HWND)> ClickOn(const std::wstring& caption) {
    return [caption](HWND box) {
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT))
            if (TextOf(child) == caption) {
                PostMessageW(child, BM_CLICK, 0, 0);
                return;
            }
    };
}

TEST_F(SystemBoxes, CompletionBoxHasItsSecondLineAndOpenFolder) {
    const TBox done{.Owner = nullptr,
                    .Caption = L"Dorvane",
                    .Text = L"Распаковка завершена",
                    .Detail = L"Файлов: 2, папок: 1, 5 Б за 0,01 с",
                    .Icon = TBoxIcon::None,
                    .Buttons = TBoxButtons::OkOpenFolder};
    const struct {
        const char* How;
        UINT Message;
        WPARAM Which;
        TBoxAnswer Answer;
    } answers[] = {
        {"OK", TDM_CLICK_BUTTON, IDOK, TBoxAnswer::Ok},
        {"Открыть папку", TDM_CLICK_BUTTON, 100, TBoxAnswer::OpenFolder},
        {"Escape", WM_COMMAND, IDCANCEL, TBoxAnswer::Ok},
    };
    for (const auto& a : answers) {
        const TBoxAnswer answer =
            ShowAndAnswer(done, [&](HWND box) { PostMessageW(box, a.Message, a.Which, 0); });
        EXPECT_EQ(answer, a.Answer) << a.How;
        EXPECT_EQ(Found.Caption, L"Dorvane") << a.How;
        EXPECT_TRUE(Holds(L"Распаковка завершена")) << a.How;
        EXPECT_TRUE(Holds(L"Файлов: 2, папок: 1, 5 Б за 0,01 с")) << a.How;
        EXPECT_TRUE(Holds(L"Открыть папку")) << a.How;
        // The summary is the second line, under the text and above the buttons.
        EXPECT_LT(Found.Tops[L"Распаковка завершена"],
                  Found.Tops[L"Файлов: 2, папок: 1, 5 Б за 0,01 с"]);
        EXPECT_LT(Found.Tops[L"Файлов: 2, папок: 1, 5 Б за 0,01 с"], Found.Tops[L"OK"]);
    }
}

TEST_F(SystemBoxes, ErrorBoxNamesTheFile) {
    const TBox error{.Owner = nullptr,
                     .Caption = L"Dorvane",
                     .Text = L"File not found.",
                     .Detail = L"C:\\games\\missing.pkg",
                     .Icon = TBoxIcon::Error,
                     .Buttons = TBoxButtons::Ok};
    EXPECT_EQ(ShowAndAnswer(error, ClickOn(L"OK")), TBoxAnswer::Ok);
    EXPECT_TRUE(Holds(L"File not found."));
    EXPECT_TRUE(Holds(L"C:\\games\\missing.pkg"));
    EXPECT_FALSE(Holds(L"Открыть папку"));
}

TEST_F(SystemBoxes, StopQuestionIsAYesNoBox) {
    const TBox question{.Owner = nullptr,
                        .Caption = L"Стоп",
                        .Text = L"Вы уверены, что хотите прервать?",
                        .Detail = {},
                        .Icon = TBoxIcon::None,
                        .Buttons = TBoxButtons::YesNo};
    const struct {
        WPARAM Button;
        TBoxAnswer Answer;
    } answers[] = {{IDYES, TBoxAnswer::Yes}, {IDNO, TBoxAnswer::No}};
    for (const auto& a : answers) {
        const TBoxAnswer answer = ShowAndAnswer(question, [&](HWND box) {
            // Enter presses the default button; the other is pressed by its own command.
            PostMessageW(box, WM_COMMAND, a.Button, 0);
        });
        EXPECT_EQ(answer, a.Answer);
        EXPECT_EQ(Found.Caption, L"Стоп");
        EXPECT_TRUE(Holds(L"Вы уверены, что хотите прервать?"));
    }
    // Enter answers Yes: the default, which has the focus once the box is up.
    const TBoxAnswer byEnter = ShowAndAnswer(question, [](HWND box) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(box, focus))
            PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(byEnter, TBoxAnswer::Yes);
}

} // namespace
