// Files and folders brought into the window from outside: dropped on it, or named as the
// program's arguments.
#include "tests/support/RunHelpers.h"
#include "tests/ui/WindowControls.h"
#include "tests/ui/WindowDriving.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

// Sends the main window made-up drag and drop events, or program arguments, and checks what its
// input controls then hold. The tables of cases share one pattern: build a fresh window, take a
// snapshot of the inputs, change in it only what should change, act, and compare the whole.
// Refused drops must leave the snapshot as it was. Two tests go on to real unpacking; there the
// answer to the closing message box is arranged first, because the call that starts the run comes
// back only after it.
struct TDropSeen {
    bool EnterAccepted = false;
    bool DropAccepted = false;
};

// Drags `data` onto `target` and drops it there, as the system hands a drop to the control
// under the pointer.
TDropSeen DragAndDrop(QWidget* target, const QMimeData& data) {
    TDropSeen seen;
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    // Cleared before sending, so that an accepted event afterwards can only be the receiver's
    // doing.
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    seen.EnterAccepted = enter.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                    Qt::LeftButton, Qt::NoModifier);
    // The drop is sent even when the entry was refused, so that a refusal is seen at both stages.
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    seen.DropAccepted = drop.isAccepted();
    return seen;
}

// The program's current folder, `path` for a test's time.
class TCurrentFolder {
public:
    // The old folder is read in the initialiser, before the body changes it, so that the
    // destructor has it to go back to.
    explicit TCurrentFolder(const std::string& path) : Before(QDir::currentPath()) {
        EXPECT_TRUE(QDir::setCurrent(QString::fromStdString(path)));
    }
    ~TCurrentFolder() { QDir::setCurrent(Before); }
    // A copy would set the folder back a second time, at the end of its own life.
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
    QString Before;
};

// The events keep only a pointer to this data, so the caller has to hold the result until
// DragAndDrop returns; a temporary in the call's own arguments lives long enough.
std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> LocalFile(const std::string& path) {
    return Urls({QUrl::fromLocalFile(QString::fromStdString(path))});
}

// What the window's input controls hold, to tell what a drop changed.
struct TInputs {
    bool ZlMode;
    QString Pkg, Zl, Dest, Log;
    // Compares the mode, the three paths and the log together, so a case that expects one path to
    // change also proves that the others, and the log, did not.
    bool operator==(const TInputs&) const = default;
};

TInputs Inputs(const TWindowControls& ui) {
    // The order is that of the members of TInputs: four of them are strings, and two swapped would
    // still compile.
    return {ui.rdbZL->isChecked(), ui.edtPkg->text(), ui.edtZL->text(), ui.edtDest->text(),
            ui.memDebug->toPlainText()};
}

QString Native(const std::string& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path));
}

// The field a case expects the path in. Pkg and Zl also settle the mode; Dest leaves it as it was.
enum class TLands { Pkg, Zl, Dest };

// Traces print these as numbers: 0 is the window, 5 the unpack button.
enum class TTarget { Window, Log, EditPkg, EditZl, EditDest, UnpackButton };

QWidget* TargetOf(TFrmMain& form, const TWindowControls& ui, TTarget target) {
    switch (target) {
    case TTarget::Window:
        return &form;
    case TTarget::Log:
        // The log is a scrolling control, and the widget under the pointer is its viewport, not
        // the frame around it.
        return ui.memDebug->viewport();
    case TTarget::EditPkg:
        return ui.edtPkg;
    case TTarget::EditZl:
        return ui.edtZL;
    case TTarget::EditDest:
        return ui.edtDest;
    case TTarget::UnpackButton:
        return ui.btnUnPack;
    }
    // The cases above cover every enumerator, so only a value cast from outside them gets here.
    return nullptr;
}

} // namespace

// A file is told by its first four bytes; a folder becomes the destination. The drop lands on
// whatever control is under the pointer, the ones that take text included, and never types.
TEST(WindowDrop, TakesAFileOrFolderWhereverItLands) {
    TTempDir dir;
    WriteFile(dir / "архив с пробелом.pkg", BuildArchive(Group("", {Stored("a", "x")})).Bytes);
    WriteFile(dir / "rus.dat", Zl02(TextData(100)));
    WriteFile(dir / "old.dat", Zl01(TextData(100)));
    // This file and the next three are to be taken as archives: a wrong fourth byte, three bytes
    // where four are needed, lower case, and no bytes at all.
    WriteFile(dir / "zl03.dat", ToBytes("ZL03 not a signature"));
    WriteFile(dir / "short.dat", ToBytes("ZL0"));
    WriteFile(dir / "lower.dat", ToBytes("zl02lower case"));
    WriteFile(dir / "empty.dat", {});
    std::filesystem::create_directory(dir / "папка");

    // Except in the second row, a file starts in the mode it does not belong to, so that the drop
    // itself has to switch it. The folder rows start once in each mode, and both must keep it.
    const struct {
        const char* Name;
        TTarget Target;
        bool StartInZlMode;
        TLands Lands;
    } cases[] = {
        {"архив с пробелом.pkg", TTarget::Log, true, TLands::Pkg},
        {"архив с пробелом.pkg", TTarget::EditPkg, false, TLands::Pkg},
        {"rus.dat", TTarget::EditPkg, false, TLands::Zl},
        {"rus.dat", TTarget::Window, false, TLands::Zl},
        {"old.dat", TTarget::EditDest, false, TLands::Zl},
        {"old.dat", TTarget::UnpackButton, false, TLands::Zl},
        {"zl03.dat", TTarget::EditZl, true, TLands::Pkg},
        {"short.dat", TTarget::Window, true, TLands::Pkg},
        {"lower.dat", TTarget::Window, true, TLands::Pkg},
        {"empty.dat", TTarget::Log, true, TLands::Pkg},
        {"папка", TTarget::EditPkg, false, TLands::Dest},
        {"папка", TTarget::Log, true, TLands::Dest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " on target " + std::to_string(int(c.Target)));
        TFrmMain form;
        const TWindowControls ui(form);
        // Known text in the log, so that a path typed into it by the drop would show in the
        // comparison.
        ui.memDebug->setPlainText("log before");
        if (c.StartInZlMode)
            ui.rdbZL->click();
        // Taken after the click, so the starting mode is in it. For rus.dat on the archive field
        // only the mode and Zl are then changed: the archive field must keep its text although the
        // drop landed there.
        TInputs expected = Inputs(ui);
        const QString path = Native(dir / c.Name);
        switch (c.Lands) {
        case TLands::Pkg:
            expected.ZlMode = false;
            expected.Pkg = path;
            break;
        case TLands::Zl:
            expected.ZlMode = true;
            expected.Zl = path;
            break;
        case TLands::Dest:
            expected.Dest = path;
            break;
        }

        QWidget* target = TargetOf(form, ui, c.Target);
        // The text fields, the log and the window must take drops themselves: if one of them stops
        // doing so, the check inside fails instead of the case quietly passing through the window.
        if (!target->acceptDrops()) {
            // A control that takes no drop has it handed to the window by the system.
            EXPECT_EQ(c.Target, TTarget::UnpackButton);
            target = &form;
        }
        const TDropSeen seen = DragAndDrop(target, *LocalFile(dir / c.Name));
        EXPECT_TRUE(seen.EnterAccepted);
        EXPECT_TRUE(seen.DropAccepted);
        EXPECT_EQ(Inputs(ui), expected)
            << Inputs(ui).Pkg.toStdString() << " | " << Inputs(ui).Zl.toStdString() << " | "
            << Inputs(ui).Dest.toStdString();
        // The mode switch ran as for a click: the chosen row is the enabled one.
        EXPECT_EQ(ui.edtZL->isEnabled(), ui.rdbZL->isChecked());
        EXPECT_EQ(ui.edtPkg->isEnabled(), !ui.rdbZL->isChecked());
        EXPECT_EQ(ui.chkNoz->isEnabled(), !ui.rdbZL->isChecked());
    }
}

TEST(WindowDrop, RefusesWhatIsNotLocalFilesOrOneFolder) {
    TTempDir dir;
    WriteFile(dir / "a.pkg", BuildArchive(Group("", {})).Bytes);
    // Declared after `dir`, so it is undone first: the program has left the folder by the time the
    // folder is removed.
    const TCurrentFolder current(dir.Path());
    WriteFile(dir / "rus.dat", Zl02(TextData(100)));
    // The text names a real ZL file, so a refusal can only come from its being text and not an
    // address.
    auto textOnly = std::make_unique<QMimeData>();
    textOnly->setText(QString::fromStdString(dir / "rus.dat"));

    const struct {
        const char* What;
        std::unique_ptr<QMimeData> Data;
    } cases[] = {
        {"a web address", Urls({QUrl("https://example.org/rus.dat")})},
        // Several are files to unpack; which of them would a folder among them be for?
        {"a file and a folder", Urls({QUrl::fromLocalFile(QString::fromStdString(dir / "a.pkg")),
                                      QUrl::fromLocalFile(QString::fromStdString(dir.Path()))})},
        {"a file and a web address",
         Urls({QUrl::fromLocalFile(QString::fromStdString(dir / "a.pkg")),
               QUrl("https://example.org/rus.dat")})},
        {"a file that is gone", LocalFile(dir / "gone.pkg")},
        // An address with no "//" names no whole path, though the current folder holds a.pkg.
        {"a relative file address", Urls({QUrl("file:a.pkg")})},
        {"a path as text", std::move(textOnly)},
        {"nothing", Urls({})},
    };
    // Taken by reference, as each row owns its data and cannot be copied; the same data serves all
    // three targets.
    for (const auto& c : cases) {
        for (TTarget target : {TTarget::Window, TTarget::Log, TTarget::EditPkg}) {
            SCOPED_TRACE(std::string(c.What) + " on target " + std::to_string(int(target)));
            TFrmMain form;
            const TWindowControls ui(form);
            ui.memDebug->setPlainText("log before");
            const TInputs before = Inputs(ui);
            const TDropSeen seen = DragAndDrop(TargetOf(form, ui, target), *c.Data);
            EXPECT_FALSE(seen.EnterAccepted);
            EXPECT_FALSE(seen.DropAccepted);
            EXPECT_EQ(Inputs(ui), before);
        }
    }
}

// Several files dropped at once are unpacked at once, each archive into a folder of its name.
TEST(WindowDrop, SeveralFilesAreUnpackedOneAfterAnother) {
    TTempDir dir;
    WriteFile(dir / "a.pkg", BuildArchive(Group("", {Stored("x", "xx")})).Bytes);
    WriteFile(dir / "b.pkg", BuildArchive(Group("", {Stored("y", "y")})).Bytes);
    TFrmMain form;
    const TWindowControls ui(form);
    ui.edtDest->setText(QString::fromStdString(dir / "out"));
    TBoxSeen done;
    // Arranged before the drop, because the run and its box both happen inside DragAndDrop: `done`
    // is read as soon as that returns.
    AnswerBox(form, done, QMessageBox::Ok);
    const TDropSeen seen =
        DragAndDrop(ui.memDebug->viewport(),
                    *Urls({QUrl::fromLocalFile(QString::fromStdString(dir / "a.pkg")),
                           QUrl::fromLocalFile(QString::fromStdString(dir / "b.pkg"))}));
    EXPECT_TRUE(seen.DropAccepted);
    EXPECT_TRUE(done.Shown);
    EXPECT_TRUE(done.InformativeText.startsWith("Файлов: 2")) << done.InformativeText.toStdString();
    // The folder's name is the archive's without its extension: item x of a.pkg ends up as
    // out/a/x.
    EXPECT_EQ(Slurp(dir / "out/a/x"), "xx");
    EXPECT_EQ(Slurp(dir / "out/b/y"), "y");
}

TEST(WindowDrop, IsRefusedWhileARunGoes) {
    TTempDir dir;
    std::vector<TEntry> items;
    for (int i = 0; i < 300; ++i)
        items.push_back(Stored("f" + std::to_string(i), "x"));
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Group("sub", std::move(items))})).Bytes);
    WriteFile(dir / "rus.dat", Zl02(TextData(100)));
    std::filesystem::create_directory(dir / "elsewhere");
    TFrmMain form;
    const TWindowControls ui(form);
    PointAt(form, dir / "in.pkg", dir / "out");
    TInputs during;
    TDropSeen file, folder;
    bool running = false;
    // A zero timer fires when events are next handled, which is inside the click below, while the
    // run goes. The lambda's references stay good because click() returns only after the run.
    QTimer::singleShot(0, &form, [&] {
        running = form.Runner().Running();
        // Read before the two drops, so that anything they changed would differ from it at the
        // end.
        during = Inputs(ui);
        file = DragAndDrop(ui.memDebug->viewport(), *LocalFile(dir / "rus.dat"));
        folder = DragAndDrop(&form, *LocalFile(dir / "elsewhere"));
        during.Log.clear(); // the log grows with the run; only the inputs are compared
    });
    TBoxSeen done;
    AnswerBox(form, done, QMessageBox::Ok);
    ui.btnUnPack->click();
    // Stops the test here, since the values below start out false: had the timer fired outside the
    // run or not at all, the refusals would seem proven by drops that were never tried.
    ASSERT_TRUE(running);
    EXPECT_FALSE(file.EnterAccepted);
    EXPECT_FALSE(file.DropAccepted);
    EXPECT_FALSE(folder.DropAccepted);
    TInputs after = Inputs(ui);
    // Emptied on this side as well, or the log alone would make the two differ.
    after.Log.clear();
    EXPECT_EQ(after, during);
    EXPECT_TRUE(done.Shown);
    EXPECT_EQ(ListDir(dir / "out/sub").size(), 300u); // the run went on as it started

    // Back at idle, the same drop is taken.
    EXPECT_TRUE(DragAndDrop(&form, *LocalFile(dir / "rus.dat")).DropAccepted);
    EXPECT_TRUE(ui.rdbZL->isChecked());
}

TEST(WindowArguments, FillTheControlsAsADropDoes) {
    TTempDir dir;
    WriteFile(dir / "common.pkg", BuildArchive(Group("", {})).Bytes);
    WriteFile(dir / "rus.dat", Zl01(TextData(100)));
    std::filesystem::create_directory(dir / "out");
    const QString pkg = Native(dir / "common.pkg"), zl = Native(dir / "rus.dat"),
                  out = Native(dir / "out");
    const QString fileUrl = QUrl::fromLocalFile(zl).toString();
    // Names that only look like addresses, taken from the current folder.
    WriteFile(dir / "file:x.pkg", BuildArchive(Group("", {})).Bytes);
    const TCurrentFolder current(dir.Path());

    // A single argument is told apart as a drop is: archive, ZL file or folder. A second one is
    // the destination whether it exists or not: neither out/new nor file:out is ever created here.
    const struct {
        QStringList Arguments;
        bool ZlMode;
        QString Pkg, Zl, Dest; // empty: as the window starts
    } cases[] = {
        {{}, false, {}, {}, {}},
        {{pkg}, false, pkg, {}, {}},
        {{zl}, true, {}, zl, {}},
        {{fileUrl}, true, {}, zl, {}},
        {{zl, out}, true, {}, zl, out},
        {{pkg, out + "/new"}, false, pkg, {}, out + "/new"},
        {{out}, false, {}, {}, out},
        {{"file:x.pkg", "file:out"},
         false,
         Native(dir / "file:x.pkg"),
         {},
         Native(dir / "file:out")},
        // A file that is not there yet is taken as an archive: the run says what is wrong.
        {{Native(dir / "missing.pkg")}, false, Native(dir / "missing.pkg"), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        TFrmMain form;
        const TWindowControls ui(form);
        // Read before the arguments are taken, so a field its row leaves empty is expected to keep
        // the window's starting text. For the row with `zl` alone, just the mode and Zl differ.
        TInputs expected = Inputs(ui);
        expected.ZlMode = c.ZlMode;
        if (!c.Pkg.isEmpty())
            expected.Pkg = c.Pkg;
        if (!c.Zl.isEmpty())
            expected.Zl = c.Zl;
        if (!c.Dest.isEmpty())
            expected.Dest = c.Dest;
        form.TakeArguments(c.Arguments);
        EXPECT_EQ(Inputs(ui), expected)
            << Inputs(ui).Pkg.toStdString() << " | " << Inputs(ui).Zl.toStdString() << " | "
            << Inputs(ui).Dest.toStdString();
        EXPECT_EQ(ui.edtZL->isEnabled(), c.ZlMode);
    }
}

TEST(WindowArguments, ARelativePathIsTakenFromTheCurrentFolder) {
    TFrmMain form;
    const TWindowControls ui(form);
    form.TakeArguments({"some.pkg", "out"});
    // The expected path is built from the current folder at run time, so the test holds wherever
    // it is started; filePath only joins names and needs no such file.
    EXPECT_EQ(ui.edtPkg->text(), QDir::toNativeSeparators(QDir::current().filePath("some.pkg")));
    EXPECT_EQ(ui.edtDest->text(), QDir::toNativeSeparators(QDir::current().filePath("out")));
}
