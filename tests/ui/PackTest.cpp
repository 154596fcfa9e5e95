// Packing from the Qt window: its two controls, the save dialog it names the output with, and
// the run's end in the completion box.
#include "tests/support/RunHelpers.h"
#include "tests/ui/WindowControls.h"
#include "tests/ui/WindowDriving.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

QString Native(const std::string& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path));
}

// The facts of a file dialog while it is shown.
struct TDialogSeen {
    QString Name, Title, Filter;
    QStringList Filters, Files;
    QFileDialog::AcceptMode Mode = QFileDialog::AcceptOpen;
    bool ConfirmsOverwrite = false;
    void Take(QFileDialog& dialog) {
        Name = dialog.objectName();
        Title = dialog.windowTitle();
        Filter = dialog.selectedNameFilter();
        Filters = dialog.nameFilters();
        Files = dialog.selectedFiles();
        Mode = dialog.acceptMode();
        ConfirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
    }
};

} // namespace

TEST(WindowPack, TheControlsStandUnderKeepWithTheirLetters) {
    TFrmMain form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const TWindowControls ui(form);
    auto* add = FindControl<QCheckBox>(form, "chkAddNew");
    auto* pack = FindControl<QPushButton>(form, "btnPack");
    EXPECT_EQ(add->text(), "Добавлять новые файлы");
    EXPECT_EQ(pack->text(), "Упаковать...");
    EXPECT_EQ(pack->accessibleName(), "Упаковать");
    EXPECT_EQ(add->toolTip(), "Alt+Д");
    EXPECT_EQ(pack->toolTip(), "Alt+У");
    // Placed as the model says, in the pane at the designed size.
    EXPECT_EQ(add->geometry(), QRect(648 + 5, 35, 350, 17));
    EXPECT_EQ(pack->geometry(), QRect(648 + 5, 58, 131, 21));
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(u'Д'),
                        QStringLiteral("д"), Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return add->isChecked(); }));
    // A ZL file has nothing to add.
    ui.rdbZL->click();
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(pack->isEnabled());
    ui.rdbPkg->click();
    EXPECT_TRUE(add->isEnabled());
}

// The modder's loop in the window: the save dialog suggests the copy's name beside the archive,
// the copy is written with the changed file, and the box says the packing is over.
TEST(WindowPack, TheSaveDialogNamesTheArchivesCopy) {
    TTempDir dir;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored("a.txt", "alpha"), Stored("b.txt", "beta")})).Bytes);
    TFrmMain form;
    const TWindowControls ui(form);
    PointAt(form, dir / "in.pkg", dir / "out");
    TBoxSeen unpacked;
    AnswerBox(form, unpacked, QMessageBox::Ok);
    ui.btnUnPack->click();
    ASSERT_TRUE(unpacked.Shown);
    WriteFile(dir / "out/a.txt", ToBytes("changed"));

    TDialogSeen save;
    TBoxSeen done;
    WhenModal(&form, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        save.Take(*dialog);
        TypeIntoFileDialog(dialog, dir / "copy.pkg");
        AnswerBox(form, done, QMessageBox::Ok);
    });
    FindControl<QPushButton>(form, "btnPack")->click();
    EXPECT_EQ(save.Name, "dlgSave");
    EXPECT_EQ(save.Title, "Упаковать в");
    EXPECT_EQ(save.Mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(save.ConfirmsOverwrite);
    EXPECT_EQ(save.Filters, ui.dlgOpen->nameFilters());
    EXPECT_EQ(save.Filter, "Архивы PKG (*.pkg)");
    EXPECT_EQ(save.Files.value(0), QString::fromStdString(dir / "in-new.pkg"));
    ASSERT_TRUE(done.Shown);
    EXPECT_EQ(done.Text, "Упаковка завершена");
    EXPECT_TRUE(done.InformativeText.startsWith("Файлов: 1, папок: 0, 7 Б"))
        << done.InformativeText.toStdString();
    EXPECT_EQ(done.ButtonCaption, "Прервать"); // the run's button while its box is up
    EXPECT_EQ(ui.btnUnPack->text(), "Распаковать");
    EXPECT_TRUE(Exists(dir / "copy.pkg"));
    EXPECT_NE(Slurp(dir / "copy.pkg"), Slurp(dir / "in.pkg"));
}

// The translator's loop with nothing unpacked yet: the file to pack is asked for with every file
// shown, and a cancel starts nothing.
TEST(WindowPack, AZlFileToPackIsAskedForWhenNoneWasUnpacked) {
    TTempDir dir;
    TFrmMain form;
    const TWindowControls ui(form);
    ui.rdbZL->click();
    ui.edtZL->setText(Native(dir / "rus.dat"));
    ui.edtDest->setText(Native(dir / "out"));
    TDialogSeen open;
    WhenModal(&form, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        open.Take(*dialog);
        dialog->reject();
    });
    FindControl<QPushButton>(form, "btnPack")->click();
    EXPECT_EQ(open.Name, "dlgOpen");
    EXPECT_EQ(open.Filter, "Все файлы (*)");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(ui.memDebug->toPlainText().isEmpty());
    EXPECT_TRUE(ListDir(dir.Path()).empty());
}
