// The Qt window's wiring: its controls, fonts, places, keyboard, dialogs and mode switching.
#include "ui/FrmMain.h"
#include "tests/support/RunHelpers.h"
#include "tests/ui/WindowControls.h"
#include "tests/ui/WindowDriving.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

// Builds the archive tree the long-run tests share: an unnamed root holding group "sub" with
// `count` one-byte items, then the item "last" beside it. The walk goes in that order, so "last"
// on disk means the run reached its end, and a missing "last" means it was cut short. A full run
// logs count + 3 lines: the root, "sub", the items and "last"; for 20 items that is 23.
TEntry ManyItems(int count) {
    std::vector<TEntry> items;
    for (int i = 0; i < count; ++i)
        items.push_back(Stored("f" + std::to_string(i), "x"));
    // "last" must stay behind the group: the stop tests take its absence as proof that the walk
    // ended early.
    return Group("", {Group("sub", std::move(items)), Stored("last", "end")});
}

// The form is never shown here, so the sizes, enabled states and texts checked are those its
// construction leaves behind, before any show or resize event.
TEST(Window, StartState) {
    TFrmMain form;
    const TWindowControls ui(form);
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Распаковщик файлов PKG v2.3 для игры \"Кордалия\""));
    // The designed area, and the contents pane at its right.
    EXPECT_EQ(form.size(), QSize(648 + 360, 471));
    EXPECT_EQ(form.minimumSize(), QSize(766, 243)); // the designed area at its smallest
    EXPECT_TRUE(form.Runner().Stopped());
    EXPECT_TRUE(ui.rdbPkg->isChecked());
    EXPECT_EQ(ui.edtPkg->text(), "common.pkg");
    EXPECT_EQ(ui.edtZL->text(), "rus.dat");
    EXPECT_EQ(ui.edtDest->text(), QDir::homePath() + "/Kordal");
    EXPECT_EQ(ui.btnUnPack->text(), QStringLiteral("Распаковать"));
    EXPECT_TRUE(ui.btnUnPack->isDefault());
    EXPECT_EQ(ui.chkNoz->text(), QStringLiteral("Нерасжимать файлы"));
    EXPECT_EQ(ui.chkShowAddr->text(), QStringLiteral("Показывать адреса"));
    EXPECT_EQ(ui.lblDest->text(), QStringLiteral("Распаковать в:"));
    EXPECT_TRUE(ui.edtPkg->isEnabled());
    EXPECT_TRUE(ui.btnPkg->isEnabled());
    EXPECT_FALSE(ui.edtZL->isEnabled());
    EXPECT_FALSE(ui.btnZL->isEnabled());
    EXPECT_TRUE(ui.chkNoz->isEnabled());
    EXPECT_FALSE(ui.chkNoz->isChecked());
    EXPECT_FALSE(ui.chkShowAddr->isChecked());
    EXPECT_EQ(ui.prgFile->minimum(), 0);
    EXPECT_EQ(ui.prgFile->maximum(), 100);
    EXPECT_EQ(ui.stsText->text(), "");
    EXPECT_EQ(ui.memDebug->toPlainText(), "");
    // QWidget::focusWidget() names the child that gets the focus once the window has it, so this
    // holds for a window that is neither shown nor active.
    EXPECT_EQ(form.focusWidget(), ui.edtPkg);
    // The object names are part of what the tests rely on: other cases find controls by these
    // strings, such as the button or edit box named in a table row. Renaming a control breaks
    // those lookups at run time, not when compiling.
    for (const char* name :
         {"rdbPkg", "rdbZL", "lblDest", "edtPkg", "edtZL", "edtDest", "btnPkg", "btnZL", "btnDest",
          "chkNoz", "chkShowAddr", "btnUnPack", "memDebug", "prgFile", "stsInfo", "dlgOpen"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    // The button and the log share a right edge: 511 + 131 and 5 + 637 both give 642, which leaves
    // 6 of the designed width of 648.
    EXPECT_EQ(ui.btnUnPack->geometry(), QRect(511, 65, 131, 21));
    EXPECT_EQ(ui.memDebug->geometry(), QRect(5, 95, 637, 336));
}

TEST(Window, TabOrderAndTheRadioTabStop) {
    TFrmMain form;
    const TWindowControls ui(form);
    // The pane's controls come after all the designed ones.
    QWidget* expected[] = {ui.edtPkg,
                           ui.btnUnPack,
                           ui.edtDest,
                           ui.memDebug,
                           ui.btnPkg,
                           ui.btnDest,
                           ui.chkShowAddr,
                           ui.chkNoz,
                           ui.rdbPkg,
                           FindControl<QWidget>(form, "chkKeep"),
                           FindControl<QWidget>(form, "chkAddNew"),
                           FindControl<QWidget>(form, "btnPack"),
                           FindControl<QWidget>(form, "btnTest"),
                           FindControl<QWidget>(form, "edtFilter"),
                           FindControl<QWidget>(form, "tvContents")};
    QWidget* w = ui.edtPkg;
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled());
        EXPECT_EQ(w, expected[i]) << i;
    }
    EXPECT_EQ(ui.prgFile->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(ui.rdbZL->focusPolicy() & Qt::TabFocus);
    ui.rdbZL->click();
    EXPECT_TRUE(ui.rdbZL->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(ui.rdbPkg->focusPolicy() & Qt::TabFocus);
}

// Sets HOME for one test and puts it back afterwards.
class THomeGuard {
public:
    // Both values are read before the test changes anything. qgetenv gives an empty array for an
    // unset variable as well as for an empty one, so the separate flag is what tells the two
    // apart.
    THomeGuard() : Was(qgetenv("HOME")), WasSet(qEnvironmentVariableIsSet("HOME")) {}
    ~THomeGuard() {
        // An unset HOME is removed again rather than set to an empty string, which would leave
        // later tests with a different environment from the one they started with.
        if (WasSet)
            qputenv("HOME", Was);
        else
            qunsetenv("HOME");
    }
    // A copy would restore HOME a second time, possibly after someone else had changed it, so one
    // guard stands for one change.
    THomeGuard(const THomeGuard&) = delete;
    THomeGuard& operator=(const THomeGuard&) = delete;

private:
    QByteArray Was;
    bool WasSet;
};

TEST(Window, DefaultDestinationIsKordalInTheHomeFolder) {
    // Declared before the loop so that it outlives every form built there and also restores HOME
    // when a check fails or the test leaves early.
    THomeGuard guard;
    const struct {
        const char* Home;
        const char* Dest;
    } cases[] = {
        {"/home/ирина", "/home/ирина/Kordal"},
        {"/srv/users/x/", "/srv/users/x/Kordal"},
        {"/", "/Kordal"},
    };
    for (const auto& c : cases) {
        // HOME has to be in place before the form is built, as the destination is checked right
        // after construction. The rows cover a name outside ASCII, a home with a trailing slash
        // and the root: "/" must give "/Kordal", with no doubled slash.
        qputenv("HOME", c.Home);
        TFrmMain form;
        const TWindowControls ui(form);
        EXPECT_EQ(ui.edtDest->text(), QString::fromUtf8(c.Dest)) << c.Home;
    }
}

// A QPlainTextEdit takes Tab as text unless told otherwise, which would trap keyboard users in the
// log. Forward goes to "btnPkg" and back to "edtDest", the log's neighbours in the tab order.
// Going back is sent both as Backtab and as Tab with Shift, since either form can stand for the
// same key press.
TEST(Window, TabInTheLogMovesTheFocusOnAndTypesNothing) {
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Next;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, "btnPkg"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "edtDest"},
        {Qt::Key_Tab, Qt::ShiftModifier, "edtDest"},
    };
    for (const auto& c : cases) {
        TFrmMain form;
        const TWindowControls ui(form);
        form.show();
        form.activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks below mean nothing before this wait succeeds.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ui.memDebug->setPlainText("GRP : /out");
        ui.memDebug->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), ui.memDebug);
        QTest::keyClick(ui.memDebug, c.Key, c.Modifiers);
        EXPECT_EQ(QApplication::focusWidget(), form.findChild<QWidget*>(c.Next)) << c.Next;
        EXPECT_EQ(ui.memDebug->toPlainText(), "GRP : /out") << c.Next;
    }
}

TEST(Window, StatusLineShowsMarkupAsTyped) {
    TFrmMain form;
    const TWindowControls ui(form);
    const QString raw = "<i>x</i>";
    ui.stsText->setText(raw);
    EXPECT_EQ(ui.stsText->textFormat(), Qt::PlainText);
    // text() returns the raw string whether or not the label renders it, so this line alone could
    // not notice markup being interpreted; the width comparison below does that.
    EXPECT_EQ(ui.stsText->text(), raw);
    // What it takes on screen tells the two apart: the markup rendered leaves only an "x".
    QLabel plain, rendered;
    plain.setTextFormat(Qt::PlainText);
    rendered.setTextFormat(Qt::RichText);
    for (QLabel* label : {&plain, &rendered}) {
        // Width depends on the font, so both reference labels take the status line's own font
        // before they are measured.
        label->setFont(ui.stsText->font());
        label->setText(raw);
    }
    // Makes sure the two ways of showing the text differ in width with this font; if they were
    // equal, the next comparison would pass for either format.
    ASSERT_GT(plain.sizeHint().width(), rendered.sizeHint().width());
    EXPECT_EQ(ui.stsText->sizeHint().width(), plain.sizeHint().width());
}

TEST(Window, ModeSwitchingEnablesTheChosenRow) {
    TFrmMain form;
    const TWindowControls ui(form);
    // Ticked before the switch, so that a tick lost when the box is disabled would show below.
    ui.chkNoz->setChecked(true);
    ui.rdbZL->click();
    EXPECT_TRUE(ui.edtZL->isEnabled());
    EXPECT_TRUE(ui.btnZL->isEnabled());
    EXPECT_FALSE(ui.edtPkg->isEnabled());
    EXPECT_FALSE(ui.btnPkg->isEnabled());
    EXPECT_FALSE(ui.chkNoz->isEnabled());
    EXPECT_TRUE(ui.chkNoz->isChecked()); // the tick stays while disabled
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui.chkShowAddr, ui.edtDest, ui.btnDest, ui.btnUnPack})
        EXPECT_TRUE(w->isEnabled());
    ui.rdbPkg->click();
    EXPECT_TRUE(ui.edtPkg->isEnabled());
    EXPECT_TRUE(ui.chkNoz->isEnabled());
    EXPECT_FALSE(ui.edtZL->isEnabled());
}

TEST(Window, ResizingFollowsTheAnchorsAndStopsAtTheSmallestSize) {
    TFrmMain form;
    const TWindowControls ui(form);
    // Qt holds back resize events of a hidden widget until it is shown, so the window is shown
    // first and the controls move as soon as resize() is called.
    form.show();
    // 400 wider: the designed area takes half, the pane the other half.
    form.resize(1008 + 400, 471 + 100);
    // Of the extra 400, each half gets 200. The log grows from 637 to 837 and by the full 100 in
    // height, from 336 to 436, while the unpack button keeps its size and moves from 511 to 711.
    // The ZL radio button stays where it was.
    EXPECT_EQ(ui.edtPkg->geometry(), QRect(90, 5, 593, 21));
    EXPECT_EQ(ui.btnPkg->geometry(), QRect(686, 5, 20, 21));
    EXPECT_EQ(ui.btnUnPack->geometry(), QRect(711, 65, 131, 21));
    EXPECT_EQ(ui.rdbZL->geometry(), QRect(5, 40, 76, 17));
    EXPECT_EQ(ui.memDebug->geometry(), QRect(5, 95, 837, 436));
    // The two bottom strips span both halves and stack without a gap: the progress bar ends at 536
    // + 16 = 552, where the status bar starts, and that ends at 552 + 19 = 571, the new window
    // height.
    EXPECT_EQ(ui.stsInfo->geometry(), QRect(0, 552, 1408, 19));
    EXPECT_EQ(ui.prgFile->geometry(), QRect(0, 536, 1408, 16));
    // The pane's controls start 5 past the grown designed area, 648 + 200 + 5 = 853, and end 5
    // before the window's edge at 1408. The preview ends at 305 + 226 = 531, level with the log's
    // 95 + 436.
    EXPECT_EQ(FindControl<QWidget>(form, "tvContents")->geometry(), QRect(853, 118, 550, 182));
    EXPECT_EQ(FindControl<QWidget>(form, "pnlPreview")->geometry(), QRect(853, 305, 550, 226));
    form.resize(100, 100);
    EXPECT_EQ(form.size(), QSize(766, 243));
}

TEST(Window, FileDialogIsSharedAndRemembersTheLastName) {
    TTempDir dir;
    WriteFile(dir / "chosen.pkg", ToBytes("x"));
    TFrmMain form;
    const TWindowControls ui(form);
    // The handler is set up before the click because the click does not return until the dialog
    // has closed. This holds for each WhenModal and AnswerBox below: arm first, then press.
    WhenModal(&form, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_EQ(dialog, ui.dlgOpen);
        TypeIntoFileDialog(dialog, dir / "chosen.pkg");
    });
    ui.btnPkg->click();
    EXPECT_EQ(ui.edtPkg->text().toStdString(), dir / "chosen.pkg");

    ui.rdbZL->click();
    QStringList seen;
    QString filter;
    WhenModal(&form, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_EQ(dialog, ui.dlgOpen);
        // Read while the dialog is open and before it is rejected, to see what the second row's
        // button offered the user rather than what cancelling left behind.
        seen = dialog->selectedFiles();
        filter = dialog->selectedNameFilter();
        dialog->reject();
    });
    ui.btnZL->click();
    // value(0) gives an empty string for an empty list, so a dialog that forgot the name fails the
    // comparison instead of stopping the program with an index error.
    EXPECT_EQ(seen.value(0).toStdString(), dir / "chosen.pkg");
    EXPECT_EQ(ui.edtZL->text(), "rus.dat"); // cancel keeps the text
    // Each row's dialog offers its own files first, and all files too.
    EXPECT_EQ(ui.dlgOpen->nameFilters(),
              (QStringList{"Архивы PKG (*.pkg)", "Файлы ZL (*.dat *.zl)", "Все файлы (*)"}));
    EXPECT_EQ(filter, "Файлы ZL (*.dat *.zl)");
}

TEST(Window, FileDialogRefusesANameThatDoesNotExist) {
    TTempDir dir;
    TFrmMain form;
    const TWindowControls ui(form);
    EXPECT_EQ(ui.dlgOpen->fileMode(), QFileDialog::ExistingFile);
    QString warning;
    bool openAfterWarning = false;
    WhenModal(&form, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_EQ(dialog, ui.dlgOpen);
        // The warning opens while the name is being typed and accepted, inside the outer handler,
        // so its own handler has to be waiting before that starts. Closing the warning lets
        // TypeIntoFileDialog return.
        WhenModal(&form, [&](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box))
                warning = message->text();
            qobject_cast<QDialog*>(box)->reject();
        });
        TypeIntoFileDialog(dialog, dir / "missing.pkg");
        // Still visible after the warning means the dialog refused the name and stayed open. It
        // has to be rejected next, or the click that opened it would never return.
        openAfterWarning = dialog->isVisible();
        dialog->reject();
    });
    ui.btnPkg->click();
    EXPECT_TRUE(warning.contains("missing.pkg")) << warning.toStdString();
    EXPECT_TRUE(openAfterWarning);
    EXPECT_EQ(ui.edtPkg->text(), "common.pkg");
}

// Cancel is tried before a choice is made, so the kept text is the default destination. Each
// opening of the picker needs a handler of its own.
TEST(Window, FolderPickerSetsTheDestinationAndCancelKeepsIt) {
    TTempDir dir;
    TFrmMain form;
    const TWindowControls ui(form);
    QString title;
    WhenModal(&form, [&](QWidget* w) {
        title = w->windowTitle();
        qobject_cast<QDialog*>(w)->reject();
    });
    const QString before = ui.edtDest->text();
    ui.btnDest->click();
    EXPECT_EQ(title, QStringLiteral("Распаковать в"));
    EXPECT_EQ(ui.edtDest->text(), before);

    WhenModal(&form, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        TypeIntoFileDialog(dialog, dir.Path());
    });
    ui.btnDest->click();
    EXPECT_EQ(ui.edtDest->text().toStdString(), dir.Path());
}

// One full run from click to idle, with a stored and a compressed item. The log must match line
// for line, which also proves that the text put there beforehand was cleared at the start.
TEST(Window, ArchiveRunLogsEverythingAndShowsCompletion) {
    TTempDir dir;
    const TBytes big = TextData(150000);
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a.txt", "alpha"),
                                                      Group("sub", {Compressed("b.bin", big)})}))
                                  .Bytes);
    TFrmMain form;
    const TWindowControls ui(form);
    ui.memDebug->setPlainText("left from before");
    PointAt(form, dir / "in.pkg", dir / "out");
    TBoxSeen done;
    AnswerBox(form, done, QMessageBox::Ok);
    ui.btnUnPack->click();

    ASSERT_TRUE(done.Shown);
    EXPECT_EQ(done.Text, QStringLiteral("Распаковка завершена"));
    EXPECT_EQ(done.Title, "Dorvane");
    EXPECT_EQ(done.Icon, QMessageBox::NoIcon);
    // The caption is taken while the box is up: the button still offers to interrupt, so the run
    // returns to idle after the completion message is answered. The error box differs here, as it
    // comes when the button is back to its idle caption, and it has the form as its parent.
    EXPECT_EQ(done.ButtonCaption, QStringLiteral("Прервать"));
    EXPECT_FALSE(done.ParentIsForm);
    const QString out = QString::fromStdString(dir / "out");
    EXPECT_EQ(LogLines(form),
              (QStringList{"GRP : " + out, "FILE: " + out + "/a.txt", "GRP : " + out + "/sub",
                           "ZL02: " + out + "/sub/b.bin"}));
    EXPECT_EQ(ui.btnUnPack->text(), QStringLiteral("Распаковать"));
    EXPECT_TRUE(form.Runner().Stopped());
    EXPECT_EQ(ui.stsText->text(), "");
    // The bar's range is the unpacked size of the compressed item, 150000, and stays so after the
    // run, while its position goes back to 0.
    EXPECT_EQ(ui.prgFile->maximum(), 150000);
    EXPECT_EQ(ui.prgFile->value(), 0);
    EXPECT_EQ(ReadFile(dir / "out/sub/b.bin"), big);
}

// A compressed item of no bytes sets no empty range: a bar whose maximum is its minimum shows a
// busy indicator, not the finished item.
TEST(Window, AnEmptyCompressedItemLeavesTheBarARange) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Compressed("empty", {})})).Bytes);
    TFrmMain form;
    const TWindowControls ui(form);
    PointAt(form, dir / "in.pkg", dir / "out");
    TBoxSeen done;
    AnswerBox(form, done, QMessageBox::Ok);
    ui.btnUnPack->click();
    ASSERT_TRUE(done.Shown);
    EXPECT_EQ(LogLines(form).back(), "ZL02: " + QString::fromStdString(dir / "out/empty"));
    EXPECT_EQ(ui.prgFile->minimum(), 0);
    // The range is kept at 0 to 1 for an item of 0 bytes, so the bar stays empty and does not turn
    // into a busy indicator.
    EXPECT_EQ(ui.prgFile->maximum(), 1);
    EXPECT_EQ(ui.prgFile->value(), 0);
    EXPECT_EQ(ReadFile(dir / "out/empty"), TBytes{});
}

// A lone ZL file goes through the same button and completion box, but gives a single log line and
// no group lines. The output keeps the input's file name inside the destination, and the ticked
// box adds the address as eight digits in brackets.
TEST(Window, SingleFileRun) {
    TTempDir dir;
    WriteFile(dir / "rus.dat", Zl02(TextData(1000)));
    TFrmMain form;
    const TWindowControls ui(form);
    ui.rdbZL->click();
    ui.chkShowAddr->setChecked(true);
    ui.edtZL->setText(QString::fromStdString(dir / "rus.dat"));
    ui.edtDest->setText(QString::fromStdString(dir / "out"));
    TBoxSeen done;
    AnswerBox(form, done, QMessageBox::Ok);
    ui.btnUnPack->click();
    EXPECT_TRUE(done.Shown);
    EXPECT_EQ(LogLines(form),
              QStringList{"ZL:  [00000004]: " + QString::fromStdString(dir / "out/rus.dat")});
    EXPECT_EQ(ReadFile(dir / "out/rus.dat"), TextData(1000));
}

// An archive with nothing but its root makes the run as short as possible, since the box is what
// matters. Each key gets a new form, and the flag proves that a box came up at all; without it the
// later checks would also pass if none had.
TEST(Window, CompletionBoxAnswersEnterAndEscape) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {})).Bytes);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        TFrmMain form;
        const TWindowControls ui(form);
        PointAt(form, dir / "in.pkg", dir / "out");
        bool answered = false;
        WhenModal(&form, [&](QWidget* w) {
            QTest::keyClick(w, key);
            answered = true;
        });
        ui.btnUnPack->click();
        EXPECT_TRUE(answered);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(form.Runner().Stopped());
    }
}

// Shared ground for the tests that interfere with a running extraction. Members are built in the
// order written: the folder first, so that it outlives the form, and the controls after the form
// they are taken from. The 300 items keep the walk busy long enough for a posted event to land in
// the middle.
class WindowStop : public ::testing::Test {
protected:
    TTempDir Dir;
    TFrmMain Form;
    const TWindowControls Ui{Form};
    void SetUp() override {
        WriteFile(Dir / "in.pkg", BuildArchive(ManyItems(300)).Bytes);
        PointAt(Form, Dir / "in.pkg", Dir / "out");
    }
    // Clicks the unpack button again at the first event pump of the run.
    void ClickDuringRun() {
        // A zero timer fires when events are next handled. The first click blocks until the run is
        // over, so that happens inside the run. It must therefore be posted before the click that
        // starts the run.
        QTimer::singleShot(0, &Form, [this] { Ui.btnUnPack->click(); });
    }
    // Answers the stop question with `answer`, then the completion box with OK.
    void AnswerStopThenCompletion(QMessageBox::StandardButton answer, TBoxSeen& question,
                                  TBoxSeen& done) {
        // The answer is captured by value because the handler runs after this method has returned.
        // The two records are captured by reference and must live until the starting click
        // returns.
        WhenModal(&Form, [this, answer, &question, &done](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            question.Shown = true;
            question.Title = box->windowTitle();
            question.Text = box->text();
            question.Icon = box->icon();
            // Recorded before the answer is given, so it tells whether asking the question had
            // already stopped the run.
            question.Stopped = Form.Runner().Stopped();
            // Armed before the answer is clicked: the answer lets the run go on, and the next box
            // to appear is the completion message.
            AnswerBox(Form, done, QMessageBox::Ok);
            box->button(answer)->click();
        });
    }
};

TEST_F(WindowStop, ConfirmedStopEndsTheRunWithoutError) {
    TBoxSeen question, done;
    ClickDuringRun();
    AnswerStopThenCompletion(QMessageBox::Yes, question, done);
    Ui.btnUnPack->click();
    ASSERT_TRUE(question.Shown);
    EXPECT_EQ(question.Title, QStringLiteral("Стоп"));
    EXPECT_EQ(question.Text, QStringLiteral("Вы уверены, что хотите прервать?"));
    EXPECT_EQ(question.Icon, QMessageBox::NoIcon);
    EXPECT_FALSE(question.Stopped); // asked while running
    EXPECT_TRUE(done.Shown);
    EXPECT_EQ(done.Text, QStringLiteral("Распаковка завершена"));
    // Two signs of an early end: "last" was never reached, and "sub" holds fewer than its 300
    // files. The exact number depends on when the click landed, so just the upper bound is
    // checked.
    EXPECT_FALSE(Exists(Dir / "out/last"));
    EXPECT_LT(ListDir(Dir / "out/sub").size(), 300u);
    EXPECT_EQ(Ui.btnUnPack->text(), QStringLiteral("Распаковать"));
    EXPECT_TRUE(Form.Runner().Stopped());
}

// The counterpart of the confirmed stop: after No the walk picks up where it paused, so all 300
// files and "last" must be there.
TEST_F(WindowStop, StopAnsweredNoChangesNothing) {
    TBoxSeen question, done;
    ClickDuringRun();
    AnswerStopThenCompletion(QMessageBox::No, question, done);
    Ui.btnUnPack->click();
    EXPECT_TRUE(question.Shown);
    EXPECT_TRUE(done.Shown);
    EXPECT_EQ(ListDir(Dir / "out/sub").size(), 300u);
    EXPECT_TRUE(Exists(Dir / "out/last"));
}

// A click in the short time between the confirmed stop and the end of the walk must do nothing: no
// new run, no cleared log and one completion box.
TEST_F(WindowStop, ClickWhileStoppingStartsNoSecondRun) {
    int completions = 0;
    bool clickedWhileStopping = false;
    ClickDuringRun();
    WhenModal(&Form, [&](QWidget* question) {
        qobject_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
        // Click again while the walk unwinds, then count the completion boxes.
        QTimer::singleShot(0, &Form, [&] {
            // The state is noted at the moment of the click. If the walk had already ended, the
            // click would be an ordinary start and the test would prove nothing, so the flag is
            // checked afterwards.
            clickedWhileStopping = Form.Runner().State() == TRunState::Stopping;
            Ui.btnUnPack->click();
        });
        WhenModal(&Form, [&](QWidget* w) {
            ++completions;
            qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
        });
    });
    Ui.btnUnPack->click();
    // Leaves time for a second run, had one been queued, to start and show itself before the
    // counts are checked.
    QTest::qWait(50);
    EXPECT_TRUE(clickedWhileStopping);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(LogLines(Form).isEmpty()); // the log was not cleared by another run
    EXPECT_FALSE(Exists(Dir / "out/last"));
    EXPECT_TRUE(Form.Runner().Stopped());
    EXPECT_FALSE(Form.Runner().Running());
}

TEST_F(WindowStop, AddressBoxTickedHalfwayAffectsLaterLinesOnly) {
    TBoxSeen done;
    // Ticks the box at the run's first pause. The two group lines are already written without
    // addresses by then, and the line for "last" comes long after, so the first and last lines
    // show the two formats.
    QTimer::singleShot(0, &Form, [this] { Ui.chkShowAddr->setChecked(true); });
    AnswerBox(Form, done, QMessageBox::Ok);
    Ui.btnUnPack->click();
    const QStringList lines = LogLines(Form);
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("GRP : "));
    EXPECT_TRUE(lines[1].startsWith("GRP : "));
    EXPECT_TRUE(lines.back().startsWith("FILE ["));
}

// The "do not decompress" box is read at each item: ticked, the first compressed item is copied
// as stored; switched to the ZL row at the first pause of the run (which disables the box, its
// tick kept), the next one is decompressed.
TEST(Window, DoNotDecompressIsReadAtEachItem) {
    TTempDir dir;
    // The two contents differ, so an output taken from the wrong item could not pass for the right
    // one.
    const TBytes first = TextData(5000, 1), last = TextData(5000, 2);
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Compressed("a", first), Compressed("z", last)})).Bytes);
    TFrmMain form;
    const TWindowControls ui(form);
    PointAt(form, dir / "in.pkg", dir / "out");
    ui.chkNoz->setChecked(true);
    TBoxSeen done;
    QTimer::singleShot(0, &form, [&] { ui.rdbZL->click(); });
    AnswerBox(form, done, QMessageBox::Ok);
    ui.btnUnPack->click();
    ASSERT_TRUE(done.Shown);
    EXPECT_EQ(done.Text, QStringLiteral("Распаковка завершена"));
    // The tick is still set here although the second item was decompressed, so the walk must take
    // the box's enabled state into account and not just its tick.
    EXPECT_FALSE(ui.chkNoz->isEnabled());
    EXPECT_TRUE(ui.chkNoz->isChecked());
    EXPECT_EQ(ReadFile(dir / "out/a"), Zl02(first)); // one chunk copied as stored: a ZL file
    EXPECT_EQ(ReadFile(dir / "out/z"), last);
}

// Closing in mid-run is put off, not refused: the walk completes, then the window goes away. The
// handler should never be called; it counts a box that does appear and closes it, so the test
// fails rather than hangs.
TEST_F(WindowStop, CloseDuringARunLetsItFinishThenCloses) {
    Form.show();
    int boxes = 0;
    QTimer::singleShot(0, &Form, [this] { Form.close(); });
    WhenModal(&Form, [&](QWidget* w) {
        ++boxes;
        qobject_cast<QDialog*>(w)->reject();
    });
    Ui.btnUnPack->click();
    EXPECT_TRUE(Exists(Dir / "out/last")); // the run went on to its end
    // The window may close a little after the starting click has returned, so its disappearance is
    // waited for.
    EXPECT_TRUE(WaitUntil([&] { return !Form.isVisible(); }));
    EXPECT_EQ(boxes, 0); // the completion message is not waited for
}

// A dialog opened between items of a run finds the log and the status line up to date, though
// they are otherwise refreshed only a few times a second.
TEST(Window, DialogsOpenedDuringARunFindTheLogUpToDate) {
    const struct {
        const char* Button;
        bool ZlMode;
    } cases[] = {{"btnPkg", false}, {"btnZL", true}, {"btnDest", false}};
    for (const auto& c : cases) {
        TTempDir dir;
        std::vector<TEntry> items;
        for (int i = 0; i < 300; ++i)
            items.push_back(Stored("<b>f" + std::to_string(i), "x"));
        WriteFile(dir / "in.pkg", BuildArchive(Group("", {Group("sub", std::move(items))})).Bytes);
        TFrmMain form;
        const TWindowControls ui(form);
        PointAt(form, dir / "in.pkg", dir / "out");
        QStringList lines;
        QString status;
        bool dialogShown = false;
        TBoxSeen done;
        QTimer::singleShot(0, &form, [&] {
            // The ZL button is disabled in archive mode, so clicking it needs the mode switch
            // first.
            if (c.ZlMode) // the user may switch modes during a run; the run goes on as started
                ui.rdbZL->click();
            form.findChild<QPushButton*>(c.Button)->click();
        });
        WhenModal(&form, [&](QWidget* w) {
            dialogShown = qobject_cast<QFileDialog*>(w) != nullptr;
            // Log and status are copied while the dialog is open. Once it is rejected the run goes
            // on and both change, so a later reading would say nothing about what the user saw.
            lines = LogLines(form);
            status = ui.stsText->text();
            AnswerBox(form, done, QMessageBox::Ok);
            qobject_cast<QDialog*>(w)->reject();
        });
        ui.btnUnPack->click();
        ASSERT_TRUE(dialogShown) << c.Button;
        const QString sub = QString::fromStdString(dir / "out/sub");
        // Two group lines and at least one file line; with fewer, the last line would be a group
        // and could not match the status.
        ASSERT_GE(lines.size(), 3) << c.Button;
        EXPECT_EQ(lines[1], "GRP : " + sub) << c.Button;
        EXPECT_TRUE(status.startsWith(sub + "/<b>f")) << c.Button << " " << status.toStdString();
        // The item the status names is the last one done, and its line is already there.
        EXPECT_EQ(lines.back(), "FILE: " + status) << c.Button;
        EXPECT_TRUE(done.Shown) << c.Button;
        // The root, "sub" and 300 items make 302 lines: opening the dialog neither lost a line nor
        // wrote one twice.
        EXPECT_EQ(LogLines(form).size(), 302) << c.Button;
        EXPECT_EQ(ListDir(dir / "out/sub").size(), 300u) << c.Button;
    }
}

TEST(Window, ErrorBoxAfterTheRunWithAFullStop) {
    TTempDir dir;
    TFrmMain form;
    const TWindowControls ui(form);
    ui.memDebug->setPlainText("old log");
    PointAt(form, dir / "missing.pkg", dir / "out");
    TBoxSeen error;
    AnswerBox(form, error, QMessageBox::Ok);
    ui.btnUnPack->click();
    // Error boxes are waited for, unlike the completion box, which is answered before the click
    // returns. The record has to stay alive during the wait because the handler writes to it.
    ASSERT_TRUE(WaitUntil([&] { return error.Shown; }));
    EXPECT_EQ(error.Text, "File not found.");
    EXPECT_EQ(error.Title, "Dorvane");
    EXPECT_EQ(error.Icon, QMessageBox::Critical);
    EXPECT_TRUE(error.ParentIsForm);
    EXPECT_EQ(error.Format, Qt::PlainText);
    EXPECT_EQ(error.ButtonCaption, QStringLiteral("Распаковать")); // back at idle first
    EXPECT_TRUE(error.Stopped);
    // The log is cleared even when the archive cannot be opened, so old lines are not mistaken for
    // this run's.
    EXPECT_EQ(ui.memDebug->toPlainText(), "");
}

TEST(Window, IncompleteFilesAreReportedAsAnError) {
    TTempDir dir;
    TBytes cut = BuildArchive(Group("", {Stored("a", "0123456789")})).Bytes;
    // Two bytes off the end leave the archive readable but its one item short. The run then goes
    // through to the end, logs the item as "BAD" and reports the count, 1, in an error box instead
    // of the completion message.
    cut.resize(cut.size() - 2);
    WriteFile(dir / "in.pkg", cut);
    TFrmMain form;
    const TWindowControls ui(form);
    PointAt(form, dir / "in.pkg", dir / "out");
    TBoxSeen error;
    AnswerBox(form, error, QMessageBox::Ok);
    ui.btnUnPack->click();
    ASSERT_TRUE(WaitUntil([&] { return error.Shown; }));
    EXPECT_EQ(error.Text, "Incomplete files: 1.");
    EXPECT_EQ(LogLines(form).back(), "BAD : " + QString::fromStdString(dir / "out/a"));
}

// Enter belongs to the unpack button, as a dialog's default button: it starts the run from any
// edit box, while a focused button takes it for itself.
TEST(Window, EnterInAnEditBoxStartsTheRun) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a", "x")})).Bytes);
    WriteFile(dir / "rus.dat", Zl02(TextData(100)));
    const struct {
        const char* Edit;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } cases[] = {
        {"edtPkg", Qt::Key_Return, Qt::NoModifier},
        {"edtDest", Qt::Key_Enter, Qt::KeypadModifier}, // the number pad's Enter
        {"edtZL", Qt::Key_Return, Qt::NoModifier},
    };
    for (const auto& c : cases) {
        const char* edit = c.Edit;
        SCOPED_TRACE(edit);
        TFrmMain form;
        const TWindowControls ui(form);
        PointAt(form, dir / "in.pkg", dir / "out");
        // The ZL row needs its mode chosen first, as a disabled edit box cannot take the focus or
        // the key.
        if (std::string(edit) == "edtZL") {
            ui.rdbZL->click();
            ui.edtZL->setText(QString::fromStdString(dir / "rus.dat"));
        }
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        auto* box = FindControl<QLineEdit>(form, edit);
        box->setFocus();
        TBoxSeen done;
        AnswerBox(form, done, QMessageBox::Ok);
        // The key press acts as the button's click would: it returns after the run and its box are
        // over, so the results can be checked at once.
        QTest::keyClick(box, c.Key, c.Modifiers);
        EXPECT_TRUE(done.Shown);
        EXPECT_FALSE(LogLines(form).isEmpty());
    }
}

TEST(Window, EnterOnAFocusedButtonPressesThatButton) {
    TFrmMain form;
    const TWindowControls ui(form);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // With the focus on another button, Enter must go to that one although the unpack button is
    // the default. The modal that opens is compared with the shared file dialog to prove which
    // button was pressed.
    ui.btnPkg->setFocus();
    QWidget* opened = nullptr;
    WhenModal(&form, [&](QWidget* w) {
        opened = w;
        qobject_cast<QDialog*>(w)->reject();
    });
    QTest::keyClick(ui.btnPkg, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return opened != nullptr; }, 2000));
    EXPECT_EQ(opened, ui.dlgOpen);
    EXPECT_EQ(ui.memDebug->toPlainText(), ""); // no run was started
}

TEST(Window, TheLogKeepsNoUndoHistory) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(ManyItems(20)).Bytes);
    TFrmMain form;
    const TWindowControls ui(form);
    PointAt(form, dir / "in.pkg", dir / "out");
    TBoxSeen done;
    AnswerBox(form, done, QMessageBox::Ok);
    ui.btnUnPack->click();
    // The log must really have been filled, 20 + 3 lines, before a missing undo history says
    // anything. With undo on, the document would keep a record of the appended lines and grow with
    // every run.
    ASSERT_EQ(LogLines(form).size(), 23);
    EXPECT_FALSE(ui.memDebug->isUndoRedoEnabled());
    EXPECT_FALSE(ui.memDebug->document()->isUndoAvailable());
}

// Qt's own texts in the window speak Russian as the window does.
TEST(Window, StandardButtonsDialogsAndMenusAreRussian) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(ManyItems(300)).Bytes);
    TFrmMain form;
    const TWindowControls ui(form);
    PointAt(form, dir / "in.pkg", dir / "out");
    QString yes, no;
    TBoxSeen done;
    // The stop question is the one box here with Yes and No buttons, so a second click in mid-run
    // brings it up. Answering No lets the run finish, which leaves the window idle for the dialog
    // and menu checks.
    QTimer::singleShot(0, &form, [&] { ui.btnUnPack->click(); });
    WhenModal(&form, [&](QWidget* w) {
        auto* question = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(question, nullptr);
        // Captions carry an "&" that marks the keyboard shortcut letter; it is removed so that the
        // bare word is compared.
        yes = question->button(QMessageBox::Yes)->text().remove('&');
        no = question->button(QMessageBox::No)->text().remove('&');
        AnswerBox(form, done, QMessageBox::Ok);
        question->button(QMessageBox::No)->click();
    });
    ui.btnUnPack->click();
    EXPECT_EQ(yes, QStringLiteral("Да"));
    EXPECT_EQ(no, QStringLiteral("Нет"));

    QStringList dialogButtons;
    WhenModal(&form, [&](QWidget* w) {
        // A file dialog can hold buttons it keeps hidden, so the visible ones alone are collected,
        // and while the dialog is still open.
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->isVisible())
                dialogButtons << b->text().remove('&');
        qobject_cast<QDialog*>(w)->reject();
    });
    ui.btnPkg->click();
    EXPECT_TRUE(dialogButtons.contains(QStringLiteral("Открыть")))
        << dialogButtons.join('|').toStdString();
    EXPECT_TRUE(dialogButtons.contains(QStringLiteral("Отмена")))
        << dialogButtons.join('|').toStdString();

    // createStandardContextMenu() hands the menu to its caller, so the pointer deletes it here.
    const std::unique_ptr<QMenu> menu(ui.memDebug->createStandardContextMenu());
    QStringList entries;
    // An entry's text may hold the shortcut after a tab, as in "Copy", tab, "Ctrl+C". Taking the
    // part before the tab leaves the word alone, and separators are skipped because they have no
    // text.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text().remove('&').section('\t', 0, 0);
    EXPECT_TRUE(entries.contains(QStringLiteral("Копировать"))) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Выделить всё")))
        << entries.join('|').toStdString();
}

} // namespace
