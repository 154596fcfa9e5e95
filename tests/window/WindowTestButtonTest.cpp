// Testing from the window, tried on a recording view: the button, the run it makes, what the log
// names, and the boxes that end it.
#include "window/WindowModel.h"
#include "window/WindowTexts.h"

#include "tests/window/RecordingView.h"
#include "window/ErrorHelp.h"

#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

void ClickTest(TWindow& w) {
    const THangGuard guard("the window's test");
    w.Model.Clicked(TControl::btnTest);
    w.View.RunLater();
}

TEST(WindowTest, TheButtonStandsBesidePackAndWorksOnlyWhileIdle) {
    TTempDir dir;
    TWindow w;
    EXPECT_EQ(w.View.Text(TControl::btnTest), "Проверить");
    EXPECT_EQ(AccessibleName(TControl::btnTest), "Проверить");
    EXPECT_EQ(Mnemonic(TControl::btnTest), "Т");
    EXPECT_TRUE(w.View.Enabled(TControl::btnTest));
    // Beside the pack button, on its line, with room between them.
    TRect pack, test;
    for (const TPlaced& p : LayOut(WindowMinWidth, MinHeight)) {
        if (p.Control == TControl::btnPack)
            pack = p.Rect;
        if (p.Control == TControl::btnTest)
            test = p.Rect;
    }
    EXPECT_EQ(test.Top, pack.Top);
    EXPECT_GT(test.Left, pack.Left + pack.Width);
    EXPECT_LE(test.Left + test.Width, WindowMinWidth); // whole, at the window's smallest

    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Compressed("a", TextData(200000)), Stored("b", "b")})).Bytes);
    w.View.SetText(TControl::edtPkg, dir / "in.pkg");
    bool disabled = false;
    std::string caption;
    w.Ops.AtPump = [&] {
        disabled = !w.View.Enabled(TControl::btnTest) && !w.View.Enabled(TControl::btnPack);
        caption = w.View.Text(TControl::btnUnPack);
        w.Model.Clicked(TControl::btnTest); // a test in a test starts nothing
    };
    ClickTest(w);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(caption, "Прервать"); // the unpack button stops a test too
    EXPECT_TRUE(w.View.Enabled(TControl::btnTest));
    EXPECT_EQ(w.View.Boxes.size(), 1u);
}

// A whole archive ends with a box that says so and offers no folder; a damaged one names its
// damaged files in the log and ends with the error and what it means for a test. Nothing is
// written either way, the destination included.
TEST(WindowTest, TestsTheArchiveBoxsArchiveAndWritesNothing) {
    const TBytes text = TextData(200000);
    struct {
        const char* Name;
        TEntry Root;
        Lines Log;
    } const cases[] = {
        {"whole", Group("", {Group("sub", {Compressed("b", text)}), Stored("c", "ccc")}), {}},
        {"damaged",
         Group("", {Group("sub", {WithDamagedChunk("b", text, 1)}), Stored("c", "ccc")}),
         {"BAD : sub/b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(dir / "in.pkg", BuildArchive(c.Root).Bytes);
        TWindow w;
        w.View.SetText(TControl::edtPkg, dir / "in.pkg");
        w.View.SetText(TControl::edtDest, dir / "out");
        ClickTest(w);
        EXPECT_EQ(w.Ops.Lines, c.Log);
        ASSERT_EQ(w.View.Boxes.size(), 1u);
        const TMessage& box = w.View.Boxes[0];
        if (c.Log.empty()) {
            EXPECT_EQ(box.Kind, TMessageKind::Done);
            EXPECT_EQ(box.Text, "Проверка завершена");
            EXPECT_EQ(box.Buttons, TBoxButtons::Ok);
            EXPECT_TRUE(box.Detail.starts_with("Все файлы целы. Проверено файлов: 2, 195,3 КБ за "))
                << box.Detail;
        } else {
            EXPECT_EQ(box.Kind, TMessageKind::Error);
            EXPECT_EQ(box.Text, "Incomplete files: 1.");
            EXPECT_EQ(box.Detail, dir / "in.pkg");
            EXPECT_EQ(box.Help, TestErrorHelp("Incomplete files: 1"));
            EXPECT_NE(box.Help.find("ничего не записано"), std::string::npos);
        }
        EXPECT_EQ(ListDir(dir.Path()), Lines{"in.pkg"});
    }
}

// In ZL mode the ZL box's file is tested; a stop during an archive's test says it was stopped.
TEST(WindowTest, TestsTheZlBoxsFileAndTakesAStop) {
    TTempDir dir;
    TBytes cut = Zl02(TextData(90000));
    cut.resize(cut.size() / 2);
    WriteFile(dir / "cut.dat", cut);
    WriteFile(dir / "whole.dat", Zl02(TextData(90000)));
    for (const std::string file : {"whole.dat", "cut.dat"}) {
        SCOPED_TRACE(file);
        TWindow w;
        w.View.SetChecked(TControl::rdbZL, true);
        w.Model.Clicked(TControl::rdbZL);
        w.View.SetText(TControl::edtZL, dir / file);
        ClickTest(w);
        ASSERT_EQ(w.View.Boxes.size(), 1u);
        const TMessage& box = w.View.Boxes[0];
        if (file == "whole.dat") {
            EXPECT_EQ(w.Ops.Lines, Lines{});
            EXPECT_TRUE(box.Detail.starts_with("Все файлы целы. Проверено файлов: 1, 87,9 КБ за "))
                << box.Detail;
        } else {
            EXPECT_EQ(w.Ops.Lines, Lines{"BAD : " + (dir / file)});
            EXPECT_EQ(box.Text, "Damaged compressed data.");
            EXPECT_EQ(box.Help, ErrorHelp("Damaged compressed data"));
        }
    }

    std::vector<TEntry> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(Compressed("f" + std::to_string(i), TextData(70000)));
    WriteFile(dir / "many.pkg", BuildArchive(Group("", items)).Bytes);
    TWindow w;
    w.View.SetText(TControl::edtPkg, dir / "many.pkg");
    w.View.Answer = [](const TMessage& m) {
        return m.Kind == TMessageKind::StopQuestion ? TBoxAnswer::Yes : TBoxAnswer::Ok;
    };
    w.Ops.AtPump = [&] { w.Model.Clicked(TControl::btnUnPack); };
    ClickTest(w);
    ASSERT_EQ(w.View.Boxes.size(), 2u);
    EXPECT_EQ(w.View.Boxes[1].Text, "Проверка завершена");
    EXPECT_EQ(w.View.Boxes[1].Detail, "Проверка прервана");
}

} // namespace
