// The end of a run in the window: the completion box's summary and its way to the unpacked
// files, and the error box naming the file concerned.
#include "window/ErrorHelp.h"

#include "tests/support/RunHelpers.h"
#include "tests/ui/WindowControls.h"
#include "tests/ui/WindowDriving.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

// The caption by which the tests find and press the button; it must equal the box's text exactly.
const QString OpenFolder = QStringLiteral("Открыть папку");

// Paths are typed into the window and expected back from it with the platform's own separators, so
// on Windows the slashes become backslashes.
QString Native(const std::string& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path));
}

// Records the folders the window asks the desktop to open, and answers with `Opens`.
struct TOpenerSeen {
    QList<QUrl> Asked;
    // Read at each call and not when attached, so a test may set it before or after Attach().
    bool Opens = true;
    void Attach(TFrmMain& form) {
        // The lambda keeps a pointer to this object, so the object must neither move nor go away
        // while the form may still ask for a folder.
        form.SetFolderOpener([this](const QUrl& folder) {
            Asked << folder;
            return Opens;
        });
    }
};

// Everything after the number of seconds, which no test can know.
QString UpToTheTime(const QString& summary) {
    // Cuts at the last " за ", so "Файлов: 1, папок: 0, 7 Б за N с" becomes "Файлов: 1, папок: 0,
    // 7 Б". If the words are not there, lastIndexOf() gives -1 and left() returns the whole text,
    // so the comparison that follows shows it in full.
    return summary.left(summary.lastIndexOf(QStringLiteral(" за ")));
}

} // namespace

// The archive has a file at the top, a compressed one in a group, and an empty group inside that
// one. The empty group still counts as a folder.
TEST(WindowRunEnd, CompletionBoxSummarisesTheRunAndKeepsOkTheDefault) {
    TTempDir dir;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored("a.txt", "alpha"),
                                      Group("sub", {Compressed("b.bin", TextData(150000)),
                                                    Group("deeper", {})})}))
                  .Bytes);
    TFrmMain form;
    TOpenerSeen opener;
    opener.Attach(form);
    PointAt(form, dir / "in.pkg", dir / "out");
    TBoxSeen done;
    AnswerBox(form, done, QMessageBox::Ok);
    TWindowControls(form).btnUnPack->click();

    ASSERT_TRUE(done.Shown);
    EXPECT_EQ(done.Text, QStringLiteral("Распаковка завершена"));
    // 150,005 bytes in two files, two group folders below the destination.
    EXPECT_EQ(UpToTheTime(done.InformativeText), QStringLiteral("Файлов: 2, папок: 2, 146,5 КБ"));
    EXPECT_TRUE(done.InformativeText.endsWith(QStringLiteral(" с")))
        << done.InformativeText.toStdString();
    EXPECT_TRUE(done.Buttons.contains(OpenFolder));
    EXPECT_EQ(done.Buttons.size(), 2);
    EXPECT_TRUE(done.DefaultIsOk);
    EXPECT_TRUE(opener.Asked.isEmpty()); // OK opens nothing
}

TEST(WindowRunEnd, OpenFolderAsksTheDesktopForTheDestination) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a", "x")})).Bytes);
    // Spaces and Cyrillic letters have to be escaped in a URL, so this name shows that the folder
    // survives the way from the edit field to the opener.
    const std::string dest = dir / "папка с пробелом";
    TFrmMain form;
    TOpenerSeen opener;
    opener.Attach(form);
    PointAt(form, dir / "in.pkg", dest);
    TBoxSeen done;
    AnswerBoxWith(form, done, OpenFolder);
    TWindowControls(form).btnUnPack->click();
    ASSERT_TRUE(done.Shown);
    ASSERT_EQ(opener.Asked.size(), 1);
    EXPECT_EQ(opener.Asked[0], QUrl::fromLocalFile(QString::fromStdString(dest)));
    EXPECT_TRUE(opener.Asked[0].isLocalFile());
    // When the desktop takes the folder, no further box follows.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(WindowRunEnd, AFolderTheDesktopCannotOpenIsReported) {
    TTempDir dir;
    WriteFile(dir / "rus.dat", Zl02(TextData(1000)));
    TFrmMain form;
    const TWindowControls ui(form);
    TOpenerSeen opener;
    opener.Opens = false;
    opener.Attach(form);
    ui.rdbZL->click();
    ui.edtZL->setText(Native(dir / "rus.dat"));
    ui.edtDest->setText(Native(dir / "out"));
    TBoxSeen done, failed;
    // The box is handled by hand because a second one follows it. The answer to the failure box is
    // arranged first, since pressing the folder button is what leads to that box.
    WhenModal(&form, [&](QWidget* w) {
        AnswerBox(form, failed, QMessageBox::Ok);
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        // AnswerBox is not used for this box, so the record is filled in here. A failed ASSERT_NE
        // above leaves only the lambda, and Shown then stays false for the outer ASSERT_TRUE to
        // catch.
        done.Shown = true;
        done.InformativeText = box->informativeText();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == OpenFolder)
                b->click();
    });
    ui.btnUnPack->click();
    ASSERT_TRUE(done.Shown);
    // Russian groups thousands with a no-break space.
    EXPECT_EQ(UpToTheTime(done.InformativeText),
              QStringLiteral("Файлов: 1, папок: 0, 1\u00A0000 Б"));
    // The window asks once and does not try again after a refusal.
    EXPECT_EQ(opener.Asked.size(), 1);
    ASSERT_TRUE(failed.Shown);
    EXPECT_EQ(failed.Text, QStringLiteral("Не удалось открыть папку"));
    EXPECT_EQ(failed.InformativeText, Native(dir / "out"));
}

// The run is stopped from inside itself. The timer is queued before the outer click and fires
// while that click is still running the archive. The button then stops the run, so the second
// click brings up the question, and Yes confirms it. Each box's answer is arranged before the step
// that opens the box.
TEST(WindowRunEnd, StoppedRunSummarisesWhatWasWritten) {
    TTempDir dir;
    std::vector<TEntry> items;
    // Two bytes a file keep the total under 600 even for all 300 files, so the sum is shown in
    // plain bytes with no thousands separator.
    for (int i = 0; i < 300; ++i)
        items.push_back(Stored("f" + std::to_string(i), "xy"));
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Group("sub", std::move(items))})).Bytes);
    TFrmMain form;
    const TWindowControls ui(form);
    PointAt(form, dir / "in.pkg", dir / "out");
    TBoxSeen done;
    QTimer::singleShot(0, &form, [&] {
        WhenModal(&form, [&](QWidget* question) {
            AnswerBox(form, done, QMessageBox::Ok);
            qobject_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
        });
        ui.btnUnPack->click();
    });
    ui.btnUnPack->click();
    ASSERT_TRUE(done.Shown);
    // The number reached depends on timing, so it is taken from the disk. With 40 files there, the
    // summary must begin "Прервано: 40 из 300 файлов, папок: 1, 80 Б за ".
    const std::size_t written = ListDir(dir / "out/sub").size();
    // A full 300 would mean that the run finished before it was stopped, and the text below would
    // not apply.
    ASSERT_LT(written, 300u);
    // Stopped: how many of the archive's files were reached, then what was written.
    EXPECT_TRUE(done.InformativeText.startsWith(
        QStringLiteral("Прервано: %1 из 300 файлов, папок: 1, %2 Б за ")
            .arg(written)
            .arg(2 * written)))
        << done.InformativeText.toStdString();
}

TEST(WindowRunEnd, ErrorBoxNamesTheFileConcerned) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a", "x")})).Bytes);
    TBytes cut = BuildArchive(Group("", {Stored("a", "0123456789")})).Bytes;
    // Taking two bytes off the end makes the archive shorter than its own contents call for.
    cut.resize(cut.size() - 2);
    WriteFile(dir / "cut.pkg", cut);
    WriteFile(dir / "not.dat", ToBytes("PK not a ZL file at all"));
    WriteFile(dir / "rus.dat", Zl02(TextData(100)));
    WriteFile(dir / "a file", ToBytes("x"));
    std::filesystem::create_directories(dir / "blocked/a/inside"); // a folder at the file's name
    std::filesystem::create_directories(dir / "zlblocked/rus.dat/inside");

    // `Named` is the path the box must show: the input when reading it fails, the output file when
    // that cannot be written, and the destination when the folder itself cannot be made.
    const struct {
        const char* What;
        bool Zl;
        std::string Input, Dest;
        std::string Named;
    } cases[] = {
        {"missing archive", false, dir / "missing.pkg", dir / "out", dir / "missing.pkg"},
        {"name with markup", false, dir / "<b>bold</b>.pkg", dir / "out", dir / "<b>bold</b>.pkg"},
        {"cut archive", false, dir / "cut.pkg", dir / "out", dir / "cut.pkg"},
        {"output blocked", false, dir / "in.pkg", dir / "blocked", dir / "blocked/a"},
        {"destination under a file", false, dir / "in.pkg", dir / "a file/out", dir / "a file/out"},
        {"not a ZL file", true, dir / "not.dat", dir / "out", dir / "not.dat"},
        {"ZL output blocked", true, dir / "rus.dat", dir / "zlblocked", dir / "zlblocked/rus.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A new form for each case, so no text or choice is carried over from the one before;
        // SCOPED_TRACE names the case in a failure.
        TFrmMain form;
        const TWindowControls ui(form);
        if (c.Zl) {
            ui.rdbZL->click();
            ui.edtZL->setText(QString::fromStdString(c.Input));
            ui.edtDest->setText(QString::fromStdString(c.Dest));
        } else {
            PointAt(form, c.Input, c.Dest);
        }
        TBoxSeen error;
        AnswerBox(form, error, QMessageBox::Ok);
        ui.btnUnPack->click();
        ASSERT_TRUE(WaitUntil([&] { return error.Shown; }));
        EXPECT_EQ(error.Icon, QMessageBox::Critical);
        EXPECT_FALSE(error.Text.isEmpty());
        // The file, then what the error means and what to try.
        std::string text = error.Text.toStdString();
        text.pop_back(); // the full stop the box adds
        EXPECT_EQ(error.InformativeText,
                  Native(c.Named) + "\n\n" + QString::fromStdString(ErrorHelp(text)))
            << error.Text.toStdString();
        // Plain text matters for the case with markup in its name: the tags must appear as part of
        // the path and not turn it bold.
        EXPECT_EQ(error.InformativeFormat, Qt::PlainText);
    }
}
