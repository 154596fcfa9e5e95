// Runs from the Windows window: to their end with the completion box, with an error box naming
// the file, stopped, closed while going; and what comes in from outside (drops, arguments,
// Enter in an edit box).
#include "tests/winui/WindowDriving.h"

#include "platform/TextWindows.h"
#include "winui/LocalFiles.h"
#include "winui/StatusBar.h"

#include <commctrl.h>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::win;
using namespace dorvane::win::test;

namespace {

const std::wstring Done = L"Распаковка завершена";

fixtures::TEntry ManyItems(int count) {
    std::vector<TEntry> items;
    for (int i = 0; i < count; ++i)
        items.push_back(Stored("f" + std::to_string(i), "x"));
    return Group("", {Group("sub", std::move(items)), Stored("last", "end")});
}

std::size_t CountIn(const std::wstring& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

// A window whose boxes a test sees, pointed at an archive and a destination.
class WindowRun : public ::testing::Test {
protected:
    TTestFolder Dir;
    TBoxLog Boxes;
    std::vector<std::wstring> Opened; // the folders the file manager was asked to open
    bool Opens = true;
    bool Destroyed = false;
    std::unique_ptr<TMainWindow> Form;

    void SetUp() override { Remake(Services()); }
    // The services of a test: boxes seen, folders opened only in name.
    TMainWindow::TServices Services() {
        TMainWindow::TServices services = TestServices(Boxes);
        services.OpenFolder = [this](const std::wstring& folder) {
            Opened.push_back(folder);
            return Opens;
        };
        services.Destroyed = [this] { Destroyed = true; };
        return services;
    }
    // A new window in place of the old one.
    void Remake(const TMainWindow::TServices& services) {
        Form = std::make_unique<TMainWindow>(services);
        Boxes.Window = Form.get();
        Destroyed = false;
    }
    HWND C(TControl control) const { return Form->Control(control); }
    void PointAt(const std::wstring& archive, const std::wstring& dest) {
        SetWindowTextW(C(TControl::edtPkg), archive.c_str());
        SetWindowTextW(C(TControl::edtDest), dest.c_str());
    }
    void PointAtZl(const std::wstring& file, const std::wstring& dest) {
        Click(C(TControl::rdbZL));
        SetWindowTextW(C(TControl::edtZL), file.c_str());
        SetWindowTextW(C(TControl::edtDest), dest.c_str());
    }
    // A click on the unpack button waiting in the queue, taken at the run's first event pump.
    void ClickDuringRun() {
        PostMessageW(Form->Handle(), WM_COMMAND,
                     MAKEWPARAM(static_cast<int>(TControl::btnUnPack), BN_CLICKED),
                     reinterpret_cast<LPARAM>(C(TControl::btnUnPack)));
    }
};

TEST_F(WindowRun, ArchiveRunLogsEverythingAndShowsCompletion) {
    const TBytes big = TextData(150000);
    WriteBytes(Dir / L"in.pkg",
               BuildArchive(Group("", {Stored("a.txt", "alpha"),
                                       Group(AnsiName("папка"), {Compressed("b.bin", big)})}))
                   .Bytes);
    SetWindowTextW(C(TControl::memDebug), L"left from before");
    PointAt(Dir / L"in.pkg", Dir / L"out");
    Click(C(TControl::btnUnPack));

    ASSERT_EQ(Boxes.Seen.size(), 1u);
    const TBoxSeen& done = Boxes.Seen[0];
    EXPECT_EQ(done.Box.Text, Done);
    EXPECT_EQ(done.Box.Caption, L"Dorvane");
    EXPECT_EQ(done.Box.Icon, TBoxIcon::None);
    EXPECT_EQ(done.Box.Buttons, TBoxButtons::OkOpenFolder);
    EXPECT_EQ(done.Box.Owner, Form->Handle());
    // 150,005 bytes in two files, two group folders below the destination; then the time.
    EXPECT_EQ(done.Box.Detail.rfind(L"Файлов: 2, папок: 1, 146,5 КБ за ", 0), 0u)
        << Utf8(done.Box.Detail);
    EXPECT_EQ(done.ButtonCaption, L"Прервать"); // still a run while the box is up
    EXPECT_EQ(done.State, TRunState::Running);

    const std::wstring out = Dir / L"out";
    const std::vector<std::wstring> expected = {L"GRP : " + out, L"FILE: " + out + L"\\a.txt",
                                                L"GRP : " + out + L"\\папка",
                                                L"ZL02: " + out + L"\\папка\\b.bin"};
    EXPECT_EQ(LogLines(*Form), expected);
    EXPECT_EQ(TextOf(C(TControl::btnUnPack)), L"Распаковать");
    EXPECT_TRUE(Form->Runner().Stopped());
    EXPECT_FALSE(Form->Runner().Running());
    EXPECT_EQ(StatusPartText(C(TControl::stsInfo), TStatusPart::Item), L"");
    EXPECT_EQ(StatusPartText(C(TControl::stsInfo), TStatusPart::Overall), L"2 из 2 файлов · 100 %");
    EXPECT_EQ(SendMessageW(C(TControl::prgFile), PBM_GETRANGE, FALSE, 0), 150000);
    EXPECT_EQ(SendMessageW(C(TControl::prgFile), PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(ReadBytes(out + L"\\папка\\b.bin"), big);
    EXPECT_TRUE(Opened.empty()); // OK opens nothing
    // The log keeps nothing for undo.
    EXPECT_EQ(SendMessageW(C(TControl::memDebug), EM_CANUNDO, 0, 0), 0);
    PumpAll(*Form);
    EXPECT_EQ(Boxes.Seen.size(), 1u); // no error box follows
}

TEST_F(WindowRun, OpenFolderAsksForTheDestinationAndAFailureIsTold) {
    WriteBytes(Dir / L"in.pkg", BuildArchive(Group("", {Stored("a", "x")})).Bytes);
    Boxes.Answer = [](const TBox& box) {
        return box.Buttons == TBoxButtons::OkOpenFolder ? TBoxAnswer::OpenFolder : TBoxAnswer::Ok;
    };
    const struct {
        bool Opens;
        std::size_t Boxes;
    } cases[] = {{true, 1}, {false, 2}};
    for (const auto& c : cases) {
        Boxes.Seen.clear();
        Opened.clear();
        Opens = c.Opens;
        // A relative destination is opened as the run made it absolute.
        SetCurrentDirectoryW(Dir.Path().c_str());
        PointAt(L"in.pkg", L"папка с пробелом");
        Click(C(TControl::btnUnPack));
        ASSERT_EQ(Opened.size(), 1u) << c.Opens;
        EXPECT_EQ(Opened[0], Dir / L"папка с пробелом");
        ASSERT_EQ(Boxes.Seen.size(), c.Boxes);
        if (!c.Opens) {
            const TBox& failed = Boxes.Seen[1].Box;
            EXPECT_EQ(failed.Text, L"Не удалось открыть папку");
            EXPECT_EQ(failed.Detail, Dir / L"папка с пробелом");
            EXPECT_EQ(failed.Icon, TBoxIcon::Warning);
            EXPECT_EQ(failed.Buttons, TBoxButtons::Ok);
        }
    }
    SetCurrentDirectoryW(fs::temp_directory_path().c_str());
}

TEST_F(WindowRun, SingleFileRunWithAddresses) {
    WriteBytes(Dir / L"rus.dat", Zl02(TextData(1000)));
    PointAtZl(Dir / L"rus.dat", Dir / L"out");
    Click(C(TControl::chkShowAddr));
    Click(C(TControl::btnUnPack));
    ASSERT_EQ(Boxes.WithText(Done).size(), 1u);
    EXPECT_EQ(Boxes.Seen[0].Box.Detail.rfind(L"Файлов: 1, папок: 0, 1\u00A0000 Б за ", 0), 0u);
    EXPECT_EQ(LogLines(*Form),
              std::vector<std::wstring>{L"ZL:  [00000004]: " + (Dir / L"out\\rus.dat")});
    EXPECT_EQ(ReadBytes(Dir / L"out\\rus.dat"), TextData(1000));
    EXPECT_EQ(StatusPartText(C(TControl::stsInfo), TStatusPart::Overall), L"");
}

// Raw copy is asked of the box as it stands, and only while it is enabled.
TEST_F(WindowRun, RawCopyFollowsTheTickedAndEnabledBox) {
    const TBytes content = TextData(5000);
    WriteBytes(Dir / L"in.pkg", BuildArchive(Group("", {Compressed("c.bin", content)})).Bytes);
    const TBytes raw = Zl02(content);
    const struct {
        bool Ticked;
        bool Decompressed;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SendMessageW(C(TControl::chkNoz), BM_SETCHECK, c.Ticked ? BST_CHECKED : BST_UNCHECKED, 0);
        PointAt(Dir / L"in.pkg", Dir / L"out");
        Click(C(TControl::btnUnPack));
        // A one-chunk item copied raw is a ZL file.
        EXPECT_EQ(ReadBytes(Dir / L"out\\c.bin"), c.Decompressed ? content : raw) << c.Ticked;
    }
}

// Switched to single-file mode during an archive run, the box is disabled: raw copy is off.
TEST_F(WindowRun, RawCopyIsOffOnceTheBoxIsDisabled) {
    const TBytes content = TextData(5000);
    WriteBytes(Dir / L"in.pkg",
               BuildArchive(Group("", {Stored("a", "x"), Compressed("c.bin", content)})).Bytes);
    SendMessageW(C(TControl::chkNoz), BM_SETCHECK, BST_CHECKED, 0);
    PointAt(Dir / L"in.pkg", Dir / L"out");
    PostMessageW(C(TControl::rdbZL), BM_CLICK, 0, 0); // taken after the first item
    Click(C(TControl::btnUnPack));
    EXPECT_FALSE(IsWindowEnabled(C(TControl::chkNoz)));
    EXPECT_TRUE(IsChecked(C(TControl::chkNoz)));
    EXPECT_EQ(ReadBytes(Dir / L"out\\c.bin"), content);
}

TEST_F(WindowRun, ErrorBoxAfterTheRunNamesTheFile) {
    TBytes cut = BuildArchive(Group("", {Stored("a", "0123456789")})).Bytes;
    cut.resize(cut.size() - 2);
    WriteBytes(Dir / L"cut.pkg", cut);
    WriteBytes(Dir / L"not.dat", ToBytes("PK not a ZL file at all"));
    const struct {
        const char* What;
        bool Zl;
        std::wstring Input, Dest;
        std::wstring Text, Named;
    } cases[] = {
        {"missing archive", false, Dir / L"missing.pkg", Dir / L"out", L"File not found.",
         Dir / L"missing.pkg"},
        {"cut archive", false, Dir / L"cut.pkg", Dir / L"out", L"Incomplete files: 1.",
         Dir / L"cut.pkg"},
        {"not a ZL file", true, Dir / L"not.dat", Dir / L"out", L"Not a ZL file.",
         Dir / L"not.dat"},
        {"typed with slashes", false, Dir.Path().generic_wstring() + L"/missing.pkg", Dir / L"out",
         L"File not found.", Dir / L"missing.pkg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Boxes.Seen.clear();
        SetWindowTextW(C(TControl::memDebug), L"old log");
        if (c.Zl)
            PointAtZl(c.Input, c.Dest);
        else {
            Click(C(TControl::rdbPkg));
            PointAt(c.Input, c.Dest);
        }
        Click(C(TControl::btnUnPack));
        // Shown once the button's handler has been left, the window back at idle.
        EXPECT_TRUE(Boxes.Seen.empty());
        ASSERT_TRUE(PumpUntil(*Form, [&] { return !Boxes.Seen.empty(); }));
        ASSERT_EQ(Boxes.Seen.size(), 1u);
        const TBoxSeen& error = Boxes.Seen[0];
        EXPECT_EQ(error.Box.Text, c.Text);
        // The file, then what the error means and what to try.
        EXPECT_EQ(error.Box.Detail.rfind(c.Named + L"\n\n", 0), 0u) << Utf8(error.Box.Detail);
        EXPECT_GT(error.Box.Detail.size(), c.Named.size() + 2);
        EXPECT_EQ(error.Box.Caption, L"Dorvane");
        EXPECT_EQ(error.Box.Icon, TBoxIcon::Error);
        EXPECT_EQ(error.Box.Buttons, TBoxButtons::Ok);
        EXPECT_EQ(error.Box.Owner, Form->Handle());
        EXPECT_EQ(error.ButtonCaption, L"Распаковать");
        EXPECT_EQ(error.State, TRunState::Idle);
        if (c.Zl || std::string(c.What) == "cut archive")
            EXPECT_FALSE(LogLines(*Form).empty());
        else
            EXPECT_TRUE(LogLines(*Form).empty()); // cleared by the run
    }
}

TEST_F(WindowRun, ConfirmedStopEndsTheRunWithoutError) {
    WriteBytes(Dir / L"in.pkg", BuildArchive(ManyItems(300)).Bytes);
    PointAt(Dir / L"in.pkg", Dir / L"out");
    ClickDuringRun();
    Click(C(TControl::btnUnPack));
    PumpAll(*Form);
    ASSERT_EQ(Boxes.Seen.size(), 2u);
    const TBoxSeen& question = Boxes.Seen[0];
    EXPECT_EQ(question.Box.Caption, L"Стоп");
    EXPECT_EQ(question.Box.Text, L"Вы уверены, что хотите прервать?");
    EXPECT_EQ(question.Box.Buttons, TBoxButtons::YesNo);
    EXPECT_EQ(question.Box.Icon, TBoxIcon::None);
    EXPECT_EQ(question.Box.Owner, Form->Handle());
    EXPECT_EQ(question.State, TRunState::Running); // asked while running
    EXPECT_EQ(Boxes.Seen[1].Box.Text, Done);
    EXPECT_FALSE(fs::exists(Dir / L"out\\last"));
    EXPECT_LT(CountIn(Dir / L"out\\sub"), 300u);
    EXPECT_EQ(TextOf(C(TControl::btnUnPack)), L"Распаковать");
    EXPECT_TRUE(Form->Runner().Stopped());
}

TEST_F(WindowRun, StopAnsweredNoChangesNothing) {
    WriteBytes(Dir / L"in.pkg", BuildArchive(ManyItems(300)).Bytes);
    PointAt(Dir / L"in.pkg", Dir / L"out");
    Boxes.Answer = [](const TBox& box) {
        return box.Buttons == TBoxButtons::YesNo ? TBoxAnswer::No : TBoxAnswer::Ok;
    };
    ClickDuringRun();
    Click(C(TControl::btnUnPack));
    ASSERT_EQ(Boxes.Seen.size(), 2u);
    EXPECT_EQ(Boxes.Seen[0].Box.Buttons, TBoxButtons::YesNo);
    EXPECT_EQ(Boxes.Seen[1].Box.Text, Done);
    EXPECT_EQ(CountIn(Dir / L"out\\sub"), 300u);
    EXPECT_TRUE(fs::exists(Dir / L"out\\last"));
}

TEST_F(WindowRun, ClickWhileStoppingStartsNoSecondRun) {
    WriteBytes(Dir / L"in.pkg", BuildArchive(ManyItems(300)).Bytes);
    PointAt(Dir / L"in.pkg", Dir / L"out");
    Boxes.Answer = [this](const TBox& box) {
        if (box.Buttons != TBoxButtons::YesNo)
            return TBoxAnswer::Ok;
        ClickDuringRun(); // clicked again while the walk unwinds
        return TBoxAnswer::Yes;
    };
    ClickDuringRun();
    Click(C(TControl::btnUnPack));
    PumpAll(*Form);
    EXPECT_EQ(Boxes.WithText(L"Вы уверены, что хотите прервать?").size(), 1u);
    EXPECT_EQ(Boxes.WithText(Done).size(), 1u);
    EXPECT_EQ(Boxes.Seen.size(), 2u);
    EXPECT_FALSE(LogLines(*Form).empty()); // not cleared by another run
    EXPECT_FALSE(fs::exists(Dir / L"out\\last"));
    EXPECT_FALSE(Form->Runner().Running());
}

TEST_F(WindowRun, AddressBoxTickedHalfwayAffectsLaterLinesOnly) {
    WriteBytes(Dir / L"in.pkg", BuildArchive(ManyItems(300)).Bytes);
    PointAt(Dir / L"in.pkg", Dir / L"out");
    // Ticked at the run's first event pump, as a person's click would be.
    PostMessageW(C(TControl::chkShowAddr), BM_SETCHECK, BST_CHECKED, 0);
    Click(C(TControl::btnUnPack));
    const std::vector<std::wstring> lines = LogLines(*Form);
    ASSERT_EQ(lines.size(), 303u);
    EXPECT_EQ(lines[0].rfind(L"GRP : ", 0), 0u);
    EXPECT_EQ(lines[1].rfind(L"GRP : ", 0), 0u);
    EXPECT_EQ(lines.back().rfind(L"FILE [", 0), 0u);
}

// A dialog opened between items of a run finds the log and the status line up to date, though
// they are otherwise refreshed only a few times a second.
TEST_F(WindowRun, DialogsOpenedDuringARunFindTheLogUpToDate) {
    std::vector<TEntry> items;
    for (int i = 0; i < 300; ++i)
        items.push_back(Stored("f" + std::to_string(i), "x"));
    WriteBytes(Dir / L"in.pkg", BuildArchive(Group("", {Group("sub", std::move(items))})).Bytes);
    std::vector<std::wstring> lines;
    std::wstring status;
    TMainWindow::TServices services = Services();
    services.BrowseFolder = [&](HWND, const std::wstring&) {
        lines = LogLines(*Form);
        status = StatusPartText(Form->Control(TControl::stsInfo), TStatusPart::Item);
        return std::wstring();
    };
    Remake(services);
    PointAt(Dir / L"in.pkg", Dir / L"out");
    PostMessageW(Form->Handle(), WM_COMMAND,
                 MAKEWPARAM(static_cast<int>(TControl::btnDest), BN_CLICKED),
                 reinterpret_cast<LPARAM>(C(TControl::btnDest)));
    Click(C(TControl::btnUnPack));
    const std::wstring sub = Dir / L"out\\sub";
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], L"GRP : " + sub);
    EXPECT_EQ(status.rfind(sub + L"\\f", 0), 0u) << Utf8(status);
    // The item the status names is the last one done, and its line is already there.
    EXPECT_EQ(lines.back(), L"FILE: " + status);
    EXPECT_EQ(LogLines(*Form).size(), 302u);
}

TEST_F(WindowRun, CloseDuringARunLetsItFinishThenCloses) {
    WriteBytes(Dir / L"in.pkg", BuildArchive(ManyItems(300)).Bytes);
    WriteBytes(Dir / L"rus.dat", Zl02(TextData(1000)));
    const struct {
        bool Zl;
        const wchar_t* Written;
    } cases[] = {{false, L"out\\last"}, {true, L"out\\rus.dat"}};
    for (const auto& c : cases) {
        Remake(Services());
        Boxes.Seen.clear();
        if (c.Zl)
            PointAtZl(Dir / L"rus.dat", Dir / L"out");
        else
            PointAt(Dir / L"in.pkg", Dir / L"out");
        PostMessageW(Form->Handle(), WM_CLOSE, 0, 0);
        Click(C(TControl::btnUnPack));
        EXPECT_TRUE(fs::exists(Dir / c.Written)) << c.Zl; // the run went on to its end
        EXPECT_TRUE(PumpUntil(*Form, [&] { return Form->Handle() == nullptr; })) << c.Zl;
        EXPECT_TRUE(Destroyed) << c.Zl;
        EXPECT_TRUE(Boxes.Seen.empty()) << c.Zl; // the completion box is not waited for
        fs::remove_all(Dir / L"out");
    }
}

TEST_F(WindowRun, CloseDuringARunThatFailsShowsTheErrorFirst) {
    // A single-file run takes the close request waiting in the queue at its end.
    PointAtZl(Dir / L"missing.dat", Dir / L"out");
    PostMessageW(Form->Handle(), WM_CLOSE, 0, 0);
    Boxes.Answer = [this](const TBox&) {
        EXPECT_NE(Form->Handle(), nullptr); // the window is still there under the box
        return TBoxAnswer::Ok;
    };
    Click(C(TControl::btnUnPack));
    EXPECT_TRUE(PumpUntil(*Form, [&] { return Form->Handle() == nullptr; }));
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_EQ(Boxes.Seen[0].Box.Icon, TBoxIcon::Error);
    EXPECT_TRUE(Destroyed);
}

// Enter belongs to the unpack button, as a dialog's default button: it starts the run from any
// edit box, while a focused button takes it for itself.
TEST_F(WindowRun, EnterInAnEditBoxStartsTheRun) {
    WriteBytes(Dir / L"in.pkg", BuildArchive(Group("", {Stored("a", "x")})).Bytes);
    WriteBytes(Dir / L"rus.dat", Zl02(TextData(100)));
    Form->Show(SW_SHOWNORMAL);
    PumpAll(*Form);
    const struct {
        TControl Edit;
        bool Zl;
    } cases[] = {{TControl::edtPkg, false}, {TControl::edtDest, false}, {TControl::edtZL, true}};
    for (const auto& c : cases) {
        Boxes.Seen.clear();
        SetWindowTextW(C(TControl::memDebug), L"");
        if (c.Zl)
            PointAtZl(Dir / L"rus.dat", Dir / L"out");
        else
            PointAt(Dir / L"in.pkg", Dir / L"out");
        SetFocus(C(c.Edit));
        EXPECT_TRUE(Deliver(*Form, C(c.Edit), WM_KEYDOWN, VK_RETURN)) << static_cast<int>(c.Edit);
        EXPECT_EQ(Boxes.WithText(Done).size(), 1u) << static_cast<int>(c.Edit);
        EXPECT_FALSE(LogLines(*Form).empty()) << static_cast<int>(c.Edit);
    }
}

TEST_F(WindowRun, EnterOnAFocusedButtonOrInTheLogStartsNoRun) {
    int browsed = 0;
    TMainWindow::TServices services = Services();
    services.BrowseFolder = [&](HWND, const std::wstring&) {
        ++browsed;
        return std::wstring();
    };
    Remake(services);
    Form->Show(SW_SHOWNORMAL);
    PumpAll(*Form);
    SetFocus(C(TControl::btnDest));
    EXPECT_TRUE(Deliver(*Form, C(TControl::btnDest), WM_KEYDOWN, VK_RETURN));
    EXPECT_EQ(browsed, 1);
    // In the log, Enter types a line break.
    HWND log = C(TControl::memDebug);
    SetFocus(log);
    Deliver(*Form, log, WM_KEYDOWN, VK_RETURN);
    PumpAll(*Form);
    EXPECT_EQ(TextOf(log), L"\r\n");
    EXPECT_TRUE(Boxes.Seen.empty());
    EXPECT_EQ(TextOf(C(TControl::btnUnPack)), L"Распаковать");
}

// A file or folder dropped on the window, as WM_DROPFILES brings it.
TEST_F(WindowRun, DropChoosesTheModeAndTheBox) {
    WriteBytes(Dir / L"архив.pkg", ToBytes("PKG-ish"));
    WriteBytes(Dir / L"one.zl", Zl01(TextData(10)));
    WriteBytes(Dir / L"two.dat", Zl02(TextData(10)));
    WriteBytes(Dir / L"short", ToBytes("ZL"));
    fs::create_directory(Dir / L"цель");
    const struct {
        const char* What;
        std::vector<std::wstring> Paths;
        bool Taken;
        TControl Box; // the box that takes the path
        bool Zl;      // the mode after the drop
    } cases[] = {
        {"an archive", {Dir / L"архив.pkg"}, true, TControl::edtPkg, false},
        {"a ZL01 file", {Dir / L"one.zl"}, true, TControl::edtZL, true},
        {"an archive again", {Dir / L"short"}, true, TControl::edtPkg, false},
        {"a ZL02 file", {Dir / L"two.dat"}, true, TControl::edtZL, true},
        {"a folder", {Dir / L"цель"}, true, TControl::edtDest, true},
        {"a folder among two", {Dir / L"цель", Dir / L"one.zl"}, false, TControl::edtPkg, true},
        {"a missing file", {Dir / L"missing.pkg"}, false, TControl::edtPkg, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::wstring before[] = {TextOf(C(TControl::edtPkg)), TextOf(C(TControl::edtZL)),
                                       TextOf(C(TControl::edtDest))};
        SendMessageW(Form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(c.Paths)), 0);
        if (c.Taken)
            EXPECT_EQ(TextOf(C(c.Box)), c.Paths[0]);
        else {
            EXPECT_EQ(TextOf(C(TControl::edtPkg)), before[0]);
            EXPECT_EQ(TextOf(C(TControl::edtZL)), before[1]);
            EXPECT_EQ(TextOf(C(TControl::edtDest)), before[2]);
        }
        EXPECT_EQ(IsChecked(C(TControl::rdbZL)), c.Zl);
        EXPECT_EQ(IsChecked(C(TControl::rdbPkg)), !c.Zl);
        EXPECT_EQ(IsWindowEnabled(C(TControl::edtZL)) != FALSE, c.Zl); // switched as by a click
        EXPECT_EQ(IsWindowEnabled(C(TControl::chkNoz)) != FALSE, !c.Zl);
    }
}

TEST_F(WindowRun, DropDuringARunIsRefused) {
    WriteBytes(Dir / L"in.pkg", BuildArchive(ManyItems(300)).Bytes);
    WriteBytes(Dir / L"other.pkg", ToBytes("x"));
    PointAt(Dir / L"in.pkg", Dir / L"out");
    PostMessageW(Form->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({Dir / L"other.pkg"})), 0);
    Click(C(TControl::btnUnPack));
    EXPECT_EQ(TextOf(C(TControl::edtPkg)), Dir / L"in.pkg");
    EXPECT_EQ(Boxes.WithText(Done).size(), 1u);
    // Taken again once the run is over.
    SendMessageW(Form->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({Dir / L"other.pkg"})), 0);
    EXPECT_EQ(TextOf(C(TControl::edtPkg)), Dir / L"other.pkg");
}

TEST_F(WindowRun, ArgumentsFillTheBoxes) {
    WriteBytes(Dir / L"rus.dat", Zl02(TextData(10)));
    SetCurrentDirectoryW(Dir.Path().c_str());
    const struct {
        std::vector<std::wstring> Arguments;
        std::wstring Zl, Dest;
    } cases[] = {
        {{L"rus.dat"}, Dir / L"rus.dat", L""},
        {{Dir / L"rus.dat", L"куда"}, Dir / L"rus.dat", Dir / L"куда"},
    };
    for (const auto& c : cases) {
        Remake(Services());
        const std::wstring dest = TextOf(C(TControl::edtDest));
        Form->TakeArguments(c.Arguments);
        EXPECT_TRUE(IsChecked(C(TControl::rdbZL)));
        EXPECT_EQ(TextOf(C(TControl::edtZL)), c.Zl);
        EXPECT_EQ(TextOf(C(TControl::edtDest)), c.Dest.empty() ? dest : c.Dest);
        // Shown in ZL mode, the keyboard starts in the ZL box, not in the disabled archive box.
        Form->Show(SW_SHOWNORMAL);
        PumpAll(*Form);
        EXPECT_EQ(GetFocus(), C(TControl::edtZL));
    }
    SetCurrentDirectoryW(fs::temp_directory_path().c_str());
}

} // namespace
