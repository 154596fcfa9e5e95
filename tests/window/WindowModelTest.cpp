// The window model's decisions, tried on a recording view with no toolkit: first state, mode,
// places, paths taken in, the unpack button's states and how a run's end is shown.
#include "window/WindowModel.h"
#include "window/WindowTexts.h"

#include "platform/Paths.h"
#include "tests/window/RecordingView.h"

#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

TEST(WindowModel, FirstStateIsTheDesignedOne) {
    TWindow w;
    for (TControl control : AllControls) {
        if (control != TControl::edtDest) {
            EXPECT_EQ(w.View.Text(control), InitialText(control)) << static_cast<int>(control);
        }
    }
    EXPECT_EQ(w.View.Text(TControl::btnUnPack), "Распаковать");
    EXPECT_EQ(w.View.Text(TControl::rdbPkg), "Файл PKG:");
    EXPECT_EQ(w.View.Text(TControl::chkNoz), "Нерасжимать файлы");
    EXPECT_EQ(w.View.Text(TControl::edtPkg), "common.pkg");
    EXPECT_EQ(w.View.Text(TControl::edtZL), "rus.dat");
    EXPECT_EQ(w.View.Text(TControl::edtDest), JoinPath("/home/ирина", "Kordal"));
    EXPECT_TRUE(w.View.Checked(TControl::rdbPkg));
    EXPECT_FALSE(w.View.Checked(TControl::rdbZL));
    EXPECT_EQ(w.Model.ModeBox(), TControl::edtPkg);
}

TEST(WindowModel, DestinationIsKordalBelowTheHomeHoweverItEnds) {
    const struct {
        const char* Home;
        std::string Dest;
    } cases[] = {
        {"/home/a", JoinPath("/home/a", "Kordal")},
        {"/home/a//", JoinPath("/home/a", "Kordal")},
        {"/", JoinPath("", "Kordal")},
        {"", JoinPath("", "Kordal")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BelowFolder(c.Home, "Kordal"), c.Dest) << c.Home;
        TWindow w;
        w.View.Home = c.Home;
        w.Model.Start();
        EXPECT_EQ(w.View.Text(TControl::edtDest), c.Dest) << c.Home;
    }
}

// Which controls the mode enables, which radio button Tab reaches, and where the keyboard goes
// from a control just disabled.
TEST(WindowModel, TheModeEnablesItsOwnRow) {
    const struct {
        TControl Radio;
        std::set<TControl> Disabled;
        TControl TabStop;
        TControl Box;
    } cases[] = {
        {TControl::rdbPkg, {TControl::edtZL, TControl::btnZL}, TControl::rdbPkg, TControl::edtPkg},
        {TControl::rdbZL,
         {TControl::edtPkg, TControl::btnPkg, TControl::chkNoz, TControl::chkKeep,
          TControl::chkAddNew},
         TControl::rdbZL,
         TControl::edtZL},
    };
    for (const auto& c : cases) {
        TWindow w;
        w.View.SetChecked(c.Radio, true);
        w.View.Events.clear();
        w.Model.Clicked(c.Radio);
        EXPECT_EQ(w.View.Disabled, c.Disabled) << static_cast<int>(c.Radio);
        EXPECT_EQ(w.View.TabStops.count(TControl::rdbPkg), c.TabStop == TControl::rdbPkg ? 1u : 0u);
        EXPECT_EQ(w.View.TabStops.count(TControl::rdbZL), c.TabStop == TControl::rdbZL ? 1u : 0u);
        EXPECT_EQ(w.Model.ModeBox(), c.Box);
        ASSERT_EQ(w.View.Events.size(), 1u);
        EXPECT_EQ(w.View.Events[0], "focus " + std::to_string(static_cast<int>(c.Radio)));
    }
}

TEST(WindowModel, PlacesFollowTheAnchors) {
    const auto at = [](int width, int height, TControl control, bool pane = true) {
        for (const TPlaced& p : LayOut(width, height, pane))
            if (p.Control == control)
                return p.Rect;
        throw std::logic_error("a control with no place");
    };
    // As designed, each control stands where the design puts it, the pane right of the rest.
    for (const TControlPlace& p : Places)
        EXPECT_EQ(at(WindowDesignWidth, DesignHeight, p.Control), p.Design)
            << static_cast<int>(p.Control);
    for (const TControlPlace& p : PanePlaces) {
        TRect shifted = p.Design;
        shifted.Left += DesignWidth;
        EXPECT_EQ(at(WindowDesignWidth, DesignHeight, p.Control), shifted)
            << static_cast<int>(p.Control);
    }
    // Wider and taller: each area takes half of the width, the pane's halves half the height.
    const int dx = 100, dy = 50;
    const int w = WindowDesignWidth + 2 * dx, h = DesignHeight + dy;
    const struct {
        TControl Control;
        TRect Rect;
    } cases[] = {
        {TControl::rdbPkg, {5, 10, 76, 17}},                   // left and top: stays
        {TControl::edtPkg, {90, 5, 393 + dx, 21}},             // left and right: widens
        {TControl::btnUnPack, {511 + dx, 65, 131, 21}},        // right only: moves
        {TControl::memDebug, {5, 95, 637 + dx, 336 + dy}},     // all four: grows both ways
        {TControl::stsInfo, {0, h - 19, w, 19}},               // docked at the bottom
        {TControl::prgFile, {0, h - 19 - 16, w, 16}},          // just above it
        {TControl::chkKeep, {648 + dx + 5, 10, 350 + dx, 17}}, // the pane follows the rest
        {TControl::lblFilter, {648 + dx + 5, 92, 50, 13}},     // and keeps its left side
        {TControl::chkAddNew, {648 + dx + 5, 35, 350 + dx, 17}},
        {TControl::btnPack, {648 + dx + 5, 58, 131, 21}}, // a button keeps its size
        {TControl::btnTest, {648 + dx + 141, 58, 93, 21}},
        {TControl::edtFilter, {648 + dx + 60, 88, 295 + dx, 21}},
        {TControl::tvContents, {648 + dx + 5, 118, 350 + dx, 132 + dy / 2}}, // the upper half
        {TControl::pnlPreview, {648 + dx + 5, 255 + dy / 2, 350 + dx, 176 + dy / 2}}, // lower
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(w, h, c.Control), c.Rect) << static_cast<int>(c.Control);
    std::set<TControl> placed;
    for (const TPlaced& p : LayOut(w, h))
        placed.insert(p.Control);
    EXPECT_EQ(placed.size(), AllControls.size());

    // An odd pixel, wider or narrower, goes to one area only; the halves share an odd height.
    const struct {
        int Width;
        int First;
    } widths[] = {{WindowDesignWidth + 1, 648},
                  {WindowDesignWidth - 1, 647},
                  {WindowMinWidth, MinWidth},
                  {WindowDesignWidth + 3, 649}};
    for (const auto& c : widths) {
        EXPECT_EQ(FirstAreaWidth(c.Width), c.First) << c.Width;
        EXPECT_EQ(at(c.Width, DesignHeight, TControl::chkKeep).Left, c.First + 5) << c.Width;
        EXPECT_EQ(at(c.Width, DesignHeight, TControl::chkKeep).Width, c.Width - c.First - 10)
            << c.Width;
    }
    const TRect upper = at(WindowDesignWidth, DesignHeight + 7, TControl::tvContents);
    const TRect lower = at(WindowDesignWidth, DesignHeight + 7, TControl::pnlPreview);
    EXPECT_EQ(lower.Top - (upper.Top + upper.Height), 5);
    EXPECT_EQ(lower.Top + lower.Height, DesignHeight + 7 - 19 - 16 - 5);
    // Without the pane, the first area is the whole window, as designed.
    EXPECT_EQ(at(DesignWidth + dx, DesignHeight, TControl::btnUnPack, false),
              (TRect{511 + dx, 65, 131, 21}));
}

TEST(WindowModel, TabReachesTheInputControlsInTheirOrder) {
    std::vector<TControl> tabbed;
    for (TControl control : AllControls)
        if (TakesTab(control))
            tabbed.push_back(control);
    // The pane's controls come after all the others, which keep their order.
    const std::vector<TControl> expected{
        TControl::edtPkg,    TControl::btnUnPack,  TControl::edtDest,     TControl::memDebug,
        TControl::btnPkg,    TControl::btnDest,    TControl::chkShowAddr, TControl::chkNoz,
        TControl::edtZL,     TControl::btnZL,      TControl::rdbPkg,      TControl::rdbZL,
        TControl::chkKeep,   TControl::chkAddNew,  TControl::btnPack,     TControl::btnTest,
        TControl::edtFilter, TControl::tvContents, TControl::pnlPreview};
    EXPECT_EQ(tabbed, expected);
}

TEST(WindowModel, TheBoxesBecomeARunsInput) {
    const TRunInput archive = RunInputOf(true, "a.pkg", "b.dat", "out");
    EXPECT_EQ(archive.Mode, TRunInput::TMode::Archive);
    EXPECT_EQ(archive.Input, "a.pkg");
    EXPECT_EQ(archive.Folder, "out");
    const TRunInput zl = RunInputOf(false, "a.pkg", "b.dat", "out");
    EXPECT_EQ(zl.Mode, TRunInput::TMode::SingleFile);
    EXPECT_EQ(zl.Input, "b.dat");
    EXPECT_EQ(zl.Folder, "out");
}

// A folder becomes the destination; a file that starts as a ZL file the ZL box, any other the
// archive box, the mode following; a relative path is made whole.
TEST(WindowModel, TakenPathsAreClassified) {
    TTempDir dir;
    WriteFile(dir / "packed.dat", Zl02(ToBytes("hello")));
    WriteFile(dir / "game.pkg", BuildArchive(Group("", {Stored("a", "b")})).Bytes);
    WriteFile(dir / "zl.pkg", Zl01(ToBytes("x"))); // its content, not its name, decides
    const struct {
        std::string Path;
        TControl Box;
        bool Zl;
    } cases[] = {
        {dir.Path(), TControl::edtDest, false},         {dir / "packed.dat", TControl::edtZL, true},
        {dir / "zl.pkg", TControl::edtZL, true},        {dir / "game.pkg", TControl::edtPkg, false},
        {dir / "missing.pkg", TControl::edtPkg, false},
    };
    for (const auto& c : cases) {
        TWindow w;
        if (c.Box == TControl::edtPkg) // the mode switches back from ZL
            w.View.SetChecked(TControl::rdbZL, true);
        const auto before = w.View.Texts;
        EXPECT_TRUE(w.Model.TakePath(c.Path)) << c.Path;
        EXPECT_EQ(w.View.Text(c.Box), c.Path) << c.Path;
        for (const auto& [control, text] : before) {
            if (control != c.Box) {
                EXPECT_EQ(w.View.Text(control), text) << c.Path;
            }
        }
        if (c.Box != TControl::edtDest) {
            EXPECT_EQ(w.View.Checked(TControl::rdbZL), c.Zl) << c.Path;
            EXPECT_EQ(w.View.Disabled.count(TControl::edtZL), c.Zl ? 0u : 1u) << c.Path;
        }
    }
    TWindow w;
    w.View.Current = dir.Path();
    w.Model.TakeArguments({"game.pkg", "out"});
    EXPECT_EQ(w.View.Text(TControl::edtPkg), dir.Path() + "/game.pkg");
    EXPECT_EQ(w.View.Text(TControl::edtDest), dir.Path() + "/out");
}

TEST(WindowModel, BrowsingFillsTheBoxOrKeepsItOnCancel) {
    TWindow w;
    w.View.ChosenFile = "/data/x.pkg";
    w.Model.Clicked(TControl::btnZL);
    EXPECT_EQ(w.View.Text(TControl::edtZL), "/data/x.pkg");
    EXPECT_EQ(w.View.Text(TControl::edtPkg), "common.pkg");
    w.View.ChosenFile.reset();
    w.Model.Clicked(TControl::btnPkg);
    EXPECT_EQ(w.View.Text(TControl::edtPkg), "common.pkg");

    const std::string dest = w.View.Text(TControl::edtDest);
    w.Model.Clicked(TControl::btnDest);
    EXPECT_EQ(w.View.Text(TControl::edtDest), dest);
    EXPECT_EQ(w.View.Events.back(), "folder dialog Распаковать в");
    w.View.ChosenFolder = "/data/out";
    w.Model.Clicked(TControl::btnDest);
    EXPECT_EQ(w.View.Text(TControl::edtDest), "/data/out");
}

// A run that ends well: the button says "Прервать" for the run and "Распаковать" after it, the
// log is cleared and drops refused meanwhile, and the completion box offers the folder.
TEST(WindowModel, ARunGoesFromStartToTheCompletionBox) {
    TTempDir dir;
    TWindow w;
    w.View.SetText(TControl::edtPkg, SmallArchive(dir));
    w.View.SetText(TControl::edtDest, dir / "out");
    w.View.Answer = [](const TMessage& m) {
        return m.Kind == TMessageKind::Done ? TBoxAnswer::OpenFolder : TBoxAnswer::Ok;
    };
    bool pathTakenDuringRun = true;
    w.Ops.AtPump = [&] { pathTakenDuringRun = w.Model.TakePath(dir.Path()); };
    w.View.ButtonCaptions.clear();
    w.View.Events.clear();

    w.ClickUnpack();

    EXPECT_FALSE(pathTakenDuringRun);
    EXPECT_TRUE(w.Model.TakesDrops());
    EXPECT_TRUE(Exists(dir / "out/sub/a.txt"));
    EXPECT_EQ(w.View.Text(TControl::edtDest), dir / "out");
    const std::vector<std::string> captions{"Прервать", "Распаковать", "Распаковать"};
    EXPECT_EQ(w.View.ButtonCaptions, captions);
    const std::vector<std::string> events{"clear",
                                          "drops off",
                                          "focus " +
                                              std::to_string(static_cast<int>(TControl::btnUnPack)),
                                          "posted",
                                          "box Распаковка завершена",
                                          "drops on"};
    EXPECT_EQ(w.View.Events, events);
    ASSERT_EQ(w.View.Boxes.size(), 1u);
    const TMessage& done = w.View.Boxes[0];
    EXPECT_EQ(done.Caption, "Dorvane");
    EXPECT_EQ(done.Buttons, TBoxButtons::OkOpenFolder);
    EXPECT_EQ(done.Icon, TBoxIcon::None);
    EXPECT_EQ(done.Detail.rfind("Файлов: 3, папок: 1, 7 Б", 0), 0u) << done.Detail;
    EXPECT_EQ(w.View.Opened, std::vector<std::string>{dir / "out"});
    EXPECT_TRUE(w.View.LaterTasks.empty());
    EXPECT_GT(w.Ops.Flushes, 0);
}

TEST(WindowModel, AFolderThatWillNotOpenIsSaidSo) {
    TTempDir dir;
    TWindow w;
    w.View.SetText(TControl::edtPkg, SmallArchive(dir));
    w.View.SetText(TControl::edtDest, dir / "out\x01");
    w.View.OpenSucceeds = false;
    w.View.Answer = [](const TMessage& m) {
        return m.Kind == TMessageKind::Done ? TBoxAnswer::OpenFolder : TBoxAnswer::Ok;
    };
    w.ClickUnpack();
    ASSERT_EQ(w.View.Boxes.size(), 2u);
    const TMessage& failed = w.View.Boxes[1];
    EXPECT_EQ(failed.Kind, TMessageKind::OpenFolderFailed);
    EXPECT_EQ(failed.Text, "Не удалось открыть папку");
    EXPECT_EQ(failed.Icon, TBoxIcon::Warning);
    EXPECT_EQ(failed.Detail, ShownPath(dir / "out?")); // no control character reaches the box
}

// A run that fails shows no completion box; its error is shown once the click's handler has been
// left, with the file it concerns, and a close asked meanwhile follows it.
TEST(WindowModel, ARunsErrorIsShownAfterTheClick) {
    for (const bool closeAsked : {false, true}) {
        TTempDir dir;
        TWindow w;
        w.View.SetText(TControl::edtPkg, dir / "missing.pkg");
        w.View.SetText(TControl::edtDest, dir / "out");
        w.View.ButtonCaptions.clear();
        // A close asked while the run's end is let through is kept for after its error.
        if (closeAsked)
            w.View.WhilePosting = [&] { EXPECT_FALSE(w.Model.RequestClose()); };
        w.ClickUnpack();
        EXPECT_TRUE(w.View.Boxes.empty());
        EXPECT_EQ(w.View.Text(TControl::btnUnPack), "Распаковать");
        ASSERT_EQ(w.View.LaterTasks.size(), 1u);
        w.View.RunLater();
        ASSERT_EQ(w.View.Boxes.size(), 1u);
        const TMessage& error = w.View.Boxes[0];
        EXPECT_EQ(error.Kind, TMessageKind::Error);
        EXPECT_EQ(error.Icon, TBoxIcon::Error);
        EXPECT_EQ(error.Caption, "Dorvane");
        EXPECT_FALSE(error.Text.empty());
        EXPECT_EQ(error.Detail, ShownPath(dir / "missing.pkg"));
        EXPECT_EQ(w.View.Events.back() == "close", closeAsked);
    }
}

// The button's states: a click during the run asks, Yes stops it, and a click while it unwinds
// asks nothing; No lets it go on to its end.
TEST(WindowModel, TheButtonAsksBeforeStopping) {
    for (const bool yes : {true, false}) {
        TTempDir dir;
        TWindow w;
        w.View.SetText(TControl::edtPkg, SmallArchive(dir));
        w.View.SetText(TControl::edtDest, dir / "out");
        w.View.Answer = [yes](const TMessage& m) {
            return m.Kind == TMessageKind::StopQuestion ? (yes ? TBoxAnswer::Yes : TBoxAnswer::No)
                                                        : TBoxAnswer::Ok;
        };
        w.Ops.AtPump = [&] {
            w.Model.Clicked(TControl::btnUnPack);
            w.Model.Clicked(TControl::btnUnPack); // stopping: no second question; or asks again
        };
        w.ClickUnpack();
        ASSERT_FALSE(w.View.Boxes.empty());
        const TMessage& question = w.View.Boxes[0];
        EXPECT_EQ(question.Kind, TMessageKind::StopQuestion);
        EXPECT_EQ(question.Caption, "Стоп");
        EXPECT_EQ(question.Text, "Вы уверены, что хотите прервать?");
        EXPECT_EQ(question.Buttons, TBoxButtons::YesNo);
        std::size_t questions = 0;
        for (const TMessage& m : w.View.Boxes)
            questions += m.Kind == TMessageKind::StopQuestion;
        EXPECT_EQ(questions, yes ? 1u : 2u);
        EXPECT_EQ(Exists(dir / "out/last"), !yes);
        // The completion box keeps its text; its second line says the run was stopped, and how
        // far it got.
        const TMessage& done = w.View.Boxes.back();
        EXPECT_EQ(done.Kind, TMessageKind::Done);
        EXPECT_EQ(done.Text, "Распаковка завершена");
        if (yes) {
            EXPECT_EQ(done.Detail.rfind("Прервано: ", 0), 0u) << done.Detail;
            EXPECT_NE(done.Detail.find(" из 3 файлов, папок: "), std::string::npos) << done.Detail;
        } else {
            EXPECT_EQ(done.Detail.rfind("Файлов: 3, папок: 1", 0), 0u) << done.Detail;
        }
        EXPECT_EQ(w.View.Text(TControl::btnUnPack), "Распаковать");
        EXPECT_EQ(w.Runs.State(), TRunState::Idle);
    }
}
