// The Qt window's pane: the contents tree, its filter and check boxes, the preview, rows dragged
// out, and every control's accessible name and keyboard letter.
#include "ui/ContentsModel.h"
#include "ui/ContentsTree.h"
#include "ui/FrmMain.h"
#include "ui/PreviewPane.h"
#include "window/Controls.h"
#include "window/WindowTexts.h"

#include "tests/support/RunHelpers.h"
#include "tests/ui/WindowControls.h"
#include "tests/ui/WindowDriving.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

// The pane's controls, found by name.
struct TPane {
    // Every control is looked up here, so a renamed or missing one throws from FindControl before
    // the test checks anything. The pointers belong to the form, which must therefore outlive the
    // TPane.
    explicit TPane(const QWidget& form)
        : Tree(FindControl<TContentsTree>(form, "tvContents")),
          Filter(FindControl<QLineEdit>(form, "edtFilter")),
          Keep(FindControl<QCheckBox>(form, "chkKeep")),
          Preview(FindControl<TPreviewPane>(form, "pnlPreview")) {}

    // The row whose name column reads `name`, searched through every shown level.
    QModelIndex Row(const QString& name, const QModelIndex& under = {}) const {
        // Depth first, with a row compared before its children, so of two rows with the same name
        // the one higher in the tree is returned. The search goes through the view's own model, so
        // rows the filter has hidden are not found. An index should be looked up again after the
        // filter changes, as the tests below do, because plain model indexes are not meant to be
        // kept across changes.
        QAbstractItemModel* model = Tree->model();
        for (int r = 0; r < model->rowCount(under); ++r) {
            const QModelIndex row = model->index(r, 0, under);
            if (row.data().toString() == name)
                return row;
            if (const QModelIndex found = Row(name, row); found.isValid())
                return found;
        }
        // An invalid index means no match. The recursion relies on it to go on with the next
        // sibling, and the tests check it with isValid().
        return {};
    }
    // Counts the rows under the invisible root that are left after filtering; children of groups
    // are not included.
    int TopRows() const { return Tree->model()->rowCount(); }

    TContentsTree* Tree;
    QLineEdit* Filter;
    QCheckBox* Keep;
    TPreviewPane* Preview;
};

// Has Qt encode a small red image in memory, so the preview gets a real PNG without a fixture
// file. The buffer must be open for writing before save() can put bytes into `png`.
TBytes PngBytes() {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return TBytes(png.begin(), png.end());
}

// Writes the archive most of these tests share and returns its path. The nameless outer group is
// not a row itself, so the tree has five top rows: two groups (`sub` and `Ресурсы`) and three
// files. With the three files inside the groups the archive holds six files. Tests depend on these
// counts, so an added entry changes their expected numbers.
std::string PaneArchive(const TTempDir& dir) {
    WriteFile(
        dir / "pane.pkg",
        BuildArchive(Group("", {Group("sub", {Stored("a.txt", "aaa"), Stored("b.txt", "b")}),
                                Group(AnsiName("Ресурсы"),
                                      {Stored(AnsiName("Имена.txt"), AnsiName("Кордалия"))}),
                                Stored("pic.png", PngBytes()),
                                Compressed("noise.bin", NoiseData(5000)), Stored("last", "end")}))
            .Bytes);
    return dir / "pane.pkg";
}

// One form goes through the states in order: empty, loaded, filtered by a word, filtered by a
// pattern, cleared. Each step starts from what the one before it left, so the order matters.
TEST(Pane, TheTreeShowsTheArchiveAndTheFilterNarrowsIt) {
    TTempDir dir;
    TFrmMain form;
    const TPane pane(form);
    EXPECT_EQ(pane.TopRows(), 0); // nothing read before an archive is known
    ASSERT_TRUE(form.TakePath(QString::fromStdString(PaneArchive(dir))));
    EXPECT_EQ(pane.TopRows(), 5);
    const QModelIndex sub = pane.Row("sub");
    ASSERT_TRUE(sub.isValid());
    EXPECT_EQ(pane.Tree->model()->rowCount(sub), 2);
    const QModelIndex a = pane.Row("a.txt");
    EXPECT_EQ(a.siblingAtColumn(TContentsModel::Kind).data().toString(), "файл");
    // A stored entry is not compressed, so its size and its packed size are both the 3 bytes of
    // "aaa".
    EXPECT_EQ(a.siblingAtColumn(TContentsModel::Size).data().toString(), "3");
    EXPECT_EQ(a.siblingAtColumn(TContentsModel::Packed).data().toString(), "3");
    EXPECT_EQ(pane.Row("noise.bin").siblingAtColumn(TContentsModel::Kind).data().toString(),
              "сжатый файл");
    EXPECT_EQ(pane.Tree->model()->headerData(4, Qt::Horizontal).toString(), "Адрес");

    // Typed: the groups of what matches open, Cyrillic matched whatever its case.
    pane.Filter->insert(QStringLiteral("имЕНА"));
    // The one row left at the top is the group `Ресурсы`: it does not match itself but is kept as
    // the parent of the matching file.
    EXPECT_EQ(pane.TopRows(), 1);
    const QModelIndex names = pane.Row("Имена.txt");
    ASSERT_TRUE(names.isValid());
    EXPECT_TRUE(pane.Tree->isExpanded(names.parent()));
    pane.Filter->setText("**/*.txt");
    // Only `sub` and `Ресурсы` hold .txt files. The three top-level files have other names and
    // drop out, which leaves 2 of the 5 rows.
    EXPECT_EQ(pane.TopRows(), 2);
    pane.Filter->clear();
    EXPECT_EQ(pane.TopRows(), 5);
}

TEST(Pane, TheCheckedRowsAreWhatIsUnpacked) {
    TTempDir dir;
    TFrmMain form;
    const TPane pane(form);
    form.TakePath(QString::fromStdString(PaneArchive(dir)));
    PointAt(form, dir / "pane.pkg", dir / "out");
    QAbstractItemModel* model = pane.Tree->model();
    // Checking one of the two files in `sub` leaves the group partially checked. Checking the
    // group `Ресурсы` goes the other way and checks the file in it.
    ASSERT_TRUE(model->setData(pane.Row("a.txt"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(pane.Row("sub").data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    ASSERT_TRUE(model->setData(pane.Row("Ресурсы"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(pane.Row("Имена.txt").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    TBoxSeen done;
    // The answer is arranged before the click, because `done` is read as soon as the click returns
    // and the box has to be closed by then.
    AnswerBox(form, done, QMessageBox::Ok);
    TWindowControls(form).btnUnPack->click();
    EXPECT_TRUE(done.Shown);
    // Two files are written, a.txt and Имена.txt, each in its own group folder, hence two folders
    // as well.
    EXPECT_TRUE(done.InformativeText.startsWith("Файлов: 2, папок: 2"))
        << done.InformativeText.toStdString();
    // A partially checked group gives only its checked files: a.txt is written, while its
    // neighbour b.txt is not.
    EXPECT_EQ(Slurp(dir / "out/sub/a.txt"), "aaa");
    EXPECT_EQ(Slurp(dir / "out/Ресурсы/Имена.txt"), AnsiName("Кордалия"));
    EXPECT_FALSE(Exists(dir / "out/sub/b.txt"));
    EXPECT_FALSE(Exists(dir / "out/last"));
    // The whole is counted over the checked files, so it reads 2 of 2 and not 2 of the archive's
    // 6.
    EXPECT_EQ(FindControl<QLabel>(form, "stsOverall")->text(), "2 из 2 файлов · 100 %");
}

TEST(Pane, ThePreviewShowsTextImagesAndBytes) {
    TTempDir dir;
    TFrmMain form;
    const TPane pane(form);
    form.TakePath(QString::fromStdString(PaneArchive(dir)));
    // Making a row current is what fills the preview. The rows are visited one after another in
    // the same pane, so each check also shows that nothing of the previous row's content remains.
    pane.Tree->setCurrentIndex(pane.Row("Имена.txt"));
    EXPECT_EQ(pane.Preview->ShownText(), "Кордалия"); // Windows-1251 made readable
    EXPECT_FALSE(pane.Preview->WrapsLines());         // a file's lines as it has them
    pane.Tree->setCurrentIndex(pane.Row("pic.png"));
    EXPECT_TRUE(pane.Preview->ShowsImage());
    pane.Tree->setCurrentIndex(pane.Row("noise.bin"));
    EXPECT_FALSE(pane.Preview->ShowsImage());
    // Bytes that are neither text nor an image are listed by offset, and the first line starts at
    // offset zero.
    EXPECT_TRUE(pane.Preview->ShownText().startsWith("00000000  "))
        << pane.Preview->ShownText().toStdString();
    EXPECT_FALSE(pane.Preview->WrapsLines());
    // A group has no content of its own, so choosing it empties the preview.
    pane.Tree->setCurrentIndex(pane.Row("sub"));
    EXPECT_EQ(pane.Preview->ShownText(), "");
    EXPECT_EQ(pane.Preview->accessibleName(), "Просмотр");
}

TEST(Pane, AnArchiveThatCannotBeReadSaysSoInTheTree) {
    TTempDir dir;
    // Three bytes are too few for an archive, so reading fails and the tree gets a single row with
    // the message in place of contents.
    WriteFile(dir / "short.pkg", ToBytes("PKG"));
    TFrmMain form;
    const TPane pane(form);
    form.TakePath(QString::fromStdString(dir / "short.pkg"));
    ASSERT_EQ(pane.TopRows(), 1);
    const QModelIndex row = pane.Tree->model()->index(0, 0);
    EXPECT_EQ(row.data().toString(),
              "Не удалось прочитать содержимое архива: Read beyond end of file.");
    // Its words run across every column, and show whole in the preview before it is chosen.
    EXPECT_TRUE(pane.Tree->isFirstColumnSpanned(0, {}));
    EXPECT_TRUE(pane.Preview->ShownText().contains("Файл короче"))
        << pane.Preview->ShownText().toStdString();
    EXPECT_TRUE(pane.Preview->WrapsLines()); // a paragraph, not one line to scroll along
    // Choosing the message row must keep the explanation, unlike a group row, which empties the
    // preview.
    pane.Tree->setCurrentIndex(row);
    EXPECT_TRUE(pane.Preview->ShownText().contains("Файл короче"))
        << pane.Preview->ShownText().toStdString();
}

TEST(Pane, RowsDraggedOutComeAsTheirUnpackedFiles) {
    TTempDir dir;
    TFrmMain form;
    const TPane pane(form);
    form.TakePath(QString::fromStdString(PaneArchive(dir)));
    // Select adds to the selection without clearing it, so after the second call both rows are
    // chosen. Rows extends each index, which names only the first column, to its whole row.
    pane.Tree->selectionModel()->select(pane.Row("last"),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    pane.Tree->selectionModel()->select(pane.Row("sub"),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const auto data = pane.Tree->DragData();
    ASSERT_NE(data, nullptr);
    const QList<QUrl> urls = data->urls();
    // Two URLs for two chosen rows: a group comes as one folder with its files inside, not as a
    // URL for each file.
    ASSERT_EQ(urls.size(), 2);
    QStringList names;
    for (const QUrl& url : urls) {
        ASSERT_TRUE(url.isLocalFile());
        names << QFileInfo(url.toLocalFile()).fileName();
    }
    // Sorted so that the comparison does not depend on the order in which the rows are handed out.
    names.sort();
    EXPECT_EQ(names, (QStringList{"last", "sub"}));
    for (const QUrl& url : urls) {
        if (url.fileName() == "sub") {
            EXPECT_EQ(Slurp(url.toLocalFile().toStdString() + "/b.txt"), "b");
        }
    }
    // Nothing chosen: no drag.
    pane.Tree->clearSelection();
    EXPECT_EQ(pane.Tree->DragData(), nullptr);
}

TEST(Pane, EveryControlHasANameAndTheLettersReachThem) {
    TFrmMain form;
    // Key events below go to QApplication::focusWidget(), which is null unless a window of the
    // application is active.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (TControl control : AllControls) {
        QWidget* w = nullptr;
        // The search goes by accessible name, so the check covers what a screen reader would be
        // told. An empty name would match any unnamed child, which is why the name is also
        // required not to be empty.
        for (QWidget* child : form.findChildren<QWidget*>())
            if (child->accessibleName() ==
                QString::fromUtf8(AccessibleName(control).data(), AccessibleName(control).size()))
                w = child;
        EXPECT_NE(w, nullptr) << static_cast<int>(control);
        EXPECT_FALSE(AccessibleName(control).empty()) << static_cast<int>(control);
    }
    const TPane pane(form);
    const TWindowControls ui(form);
    // Captions keep their texts as they stand; the letter is named in the tip.
    EXPECT_EQ(pane.Keep->text(), "Не заменять существующие файлы");
    EXPECT_EQ(pane.Keep->toolTip(), "Alt+З");
    // Alt with a Cyrillic letter, as a Russian keyboard sends it.
    const auto alt = [&](char16_t upper) {
        // The key code is the capital letter's Unicode value, and the text is the small letter, as
        // typed without Shift. The event goes to whatever has the focus, so from the second letter
        // on it is sent from the control the previous one reached.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(upper),
                            QString(QChar(upper)).toLower(), Qt::AltModifier);
    };
    alt(u'Ф');
    EXPECT_EQ(QApplication::focusWidget(), pane.Filter);
    alt(u'В');
    EXPECT_EQ(QApplication::focusWidget(), ui.edtDest);
    // A button's letter presses it, as a click would (shown pressed for a moment first).
    alt(u'З');
    EXPECT_TRUE(WaitUntil([&] { return pane.Keep->isChecked(); }));
    alt(u'Н');
    EXPECT_TRUE(WaitUntil([&] { return ui.chkNoz->isChecked(); }));
}

} // namespace
