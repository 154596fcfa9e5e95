// The window model's pane and what came with it, on a recording view: contents read as an archive
// is taken, filtered, checked and dragged out, the previews, keeping existing files, several
// archives at once, ZL files in the archive box, and errors told in plain words.
#include "window/ErrorHelp.h"
#include "window/WindowModel.h"

#include "platform/RunError.h"
#include "tests/fixtures/ZlBuilder.h"
#include "tests/window/RecordingView.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

// The entry whose path is `path`; the test ends when there is none.
std::uint32_t EntryAt(const TContents& contents, const std::string& path) {
    for (std::uint32_t i = 0; i < contents.Count(); ++i)
        if (contents.Entry(i).Path == path)
            return i;
    throw std::logic_error("no entry " + path);
}

std::vector<std::string> DoneDetails(const TRecordingView& view) {
    std::vector<std::string> details;
    for (const TMessage& box : view.Boxes)
        if (box.Kind == TMessageKind::Done)
            details.push_back(box.Detail);
    return details;
}

} // namespace

TEST(WindowPane, TheCheckedFilesOfTheArchiveShownAreUnpacked) {
    TTempDir dir;
    TWindow w;
    ASSERT_TRUE(w.Model.TakePath(SmallArchive(dir)));
    EXPECT_EQ(w.View.ContentsShown, 1);
    const TContents& contents = w.Model.Contents();
    ASSERT_EQ(contents.Count(), 4u);
    EXPECT_TRUE(contents.ErrorText().empty());
    w.View.SetText(TControl::edtDest, dir / "out");

    w.Model.CheckEntry(EntryAt(contents, "sub/a.txt"), true);
    w.Model.CheckEntry(EntryAt(contents, "last"), true);
    w.Model.CheckEntry(EntryAt(contents, "last"), false);
    w.ClickUnpack();
    EXPECT_TRUE(Exists(dir / "out/sub/a.txt"));
    EXPECT_FALSE(Exists(dir / "out/sub/b.txt"));
    EXPECT_FALSE(Exists(dir / "out/last"));
    ASSERT_EQ(DoneDetails(w.View).size(), 1u);
    EXPECT_EQ(DoneDetails(w.View)[0].rfind("Файлов: 1, папок: 1, 3 Б", 0), 0u);

    // Nothing checked: the whole archive, as before the pane.
    w.Model.CheckEntry(EntryAt(contents, "sub"), false);
    w.ClickUnpack();
    EXPECT_TRUE(Exists(dir / "out/sub/b.txt"));
    EXPECT_TRUE(Exists(dir / "out/last"));

    // Another archive in the box: its checks are not those of the one shown.
    w.Model.CheckEntry(EntryAt(contents, "last"), true);
    WriteFile(dir / "other.pkg", BuildArchive(Group("", {Stored("x", "x")})).Bytes);
    w.View.SetText(TControl::edtPkg, dir / "other.pkg");
    w.View.SetText(TControl::edtDest, dir / "other");
    w.ClickUnpack();
    EXPECT_TRUE(Exists(dir / "other/x"));
}

TEST(WindowPane, TheFilterNarrowsTheRowsAndKeepsTheirGroups) {
    TTempDir dir;
    TWindow w;
    ASSERT_TRUE(w.Model.TakePath(SmallArchive(dir)));
    const int shown = w.View.ContentsShown;
    w.Model.FilterChanged("A.TXT");
    EXPECT_EQ(w.View.ContentsShown, shown + 1);
    const TContents& c = w.Model.Contents();
    EXPECT_TRUE(w.Model.Filter().Visible(EntryAt(c, "sub")));
    EXPECT_TRUE(w.Model.Filter().Visible(EntryAt(c, "sub/a.txt")));
    EXPECT_FALSE(w.Model.Filter().Visible(EntryAt(c, "sub/b.txt")));
    EXPECT_FALSE(w.Model.Filter().Visible(EntryAt(c, "last")));
    // The archive read again keeps the filter typed.
    w.Model.TakePath(SmallArchive(dir));
    EXPECT_FALSE(w.Model.Filter().Visible(EntryAt(w.Model.Contents(), "last")));
}

TEST(WindowPane, AnArchiveThatCannotBeReadSaysSoInThePaneNotInABox) {
    TTempDir dir;
    WriteFile(dir / "short.pkg", ToBytes("PK"));
    TWindow w;
    ASSERT_TRUE(w.Model.TakePath(dir / "short.pkg"));
    EXPECT_TRUE(w.View.Boxes.empty());
    const TContents& c = w.Model.Contents();
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_EQ(c.ErrorText(), "Read beyond end of file.");
    // The whole of it shows in the preview at once, and again when its row is chosen: the row
    // is too narrow for it.
    for (const bool chosen : {false, true}) {
        if (chosen)
            w.Model.EntryChosen(0);
        ASSERT_FALSE(w.View.Previews.empty()) << chosen;
        const TPreview& said = w.View.Previews.back();
        EXPECT_EQ(said.Kind, TPreview::TKind::Error) << chosen;
        EXPECT_NE(said.Text.find("Read beyond end of file."), std::string::npos) << chosen;
        EXPECT_NE(said.Text.find(ErrorHelp("Read beyond end of file")), std::string::npos)
            << chosen;
    }
    // A readable archive taken after it clears the preview.
    ASSERT_TRUE(w.Model.TakePath(SmallArchive(dir)));
    EXPECT_NE(w.View.Previews.back().Kind, TPreview::TKind::Error);
    EXPECT_TRUE(w.View.Previews.back().Text.empty());
}

TEST(WindowPane, TheChosenItemIsPreviewed) {
    TTempDir dir;
    TWindow w;
    ASSERT_TRUE(w.Model.TakePath(SmallArchive(dir)));
    const TContents& c = w.Model.Contents();
    w.Model.EntryChosen(EntryAt(c, "sub/a.txt"));
    ASSERT_EQ(w.View.Previews.size(), 2u); // emptied as the archive was read, then the item
    EXPECT_EQ(w.View.Previews[1].Kind, TPreview::TKind::Text);
    EXPECT_EQ(w.View.Previews[1].Text, "aaa");
    w.Model.EntryChosen(EntryAt(c, "sub")); // a group has no preview
    EXPECT_TRUE(w.View.Previews.back().Text.empty());
    EXPECT_EQ(w.Model.PackedText(EntryAt(c, "sub/a.txt")), "3");
    EXPECT_EQ(w.Model.PackedText(EntryAt(c, "sub")), "");
}

TEST(WindowPane, RowsDraggedOutAreUnpackedIntoAFolderOfTheirOwn) {
    TTempDir dir;
    TWindow w;
    ASSERT_TRUE(w.Model.TakePath(SmallArchive(dir)));
    const TContents& c = w.Model.Contents();
    const std::vector<std::uint32_t> rows{EntryAt(c, "sub/a.txt"), EntryAt(c, "sub"),
                                          EntryAt(c, "last")};
    // No folder to put them in: nothing is dragged.
    EXPECT_TRUE(w.Model.DragOut(rows).empty());
    std::filesystem::create_directory(PathOf(dir / "drag"));
    w.View.TempFolder = dir / "drag";
    // A file whose group is dragged too comes with its group, once.
    const std::vector<std::string> made = w.Model.DragOut(rows);
    EXPECT_EQ(made, (std::vector<std::string>{dir / "drag/sub", dir / "drag/last"}));
    EXPECT_EQ(Slurp(dir / "drag/sub/b.txt"), "b");
    EXPECT_EQ(Slurp(dir / "drag/last"), "end");
    // A row of a kind no run writes is not offered.
    TTempDir oddDir;
    WriteFile(oddDir / "odd.pkg",
              BuildArchive(Group("", {OtherKind("odd", 7), Stored("x", "x")})).Bytes);
    TWindow odd;
    ASSERT_TRUE(odd.Model.TakePath(oddDir / "odd.pkg"));
    std::filesystem::create_directory(PathOf(oddDir / "drag"));
    odd.View.TempFolder = oddDir / "drag";
    const TContents& oc = odd.Model.Contents();
    EXPECT_EQ(odd.Model.DragOut({EntryAt(oc, "odd"), EntryAt(oc, "x")}),
              std::vector<std::string>{oddDir / "drag/x"});
    // The run's checks are the window's own, untouched by a drag.
    EXPECT_EQ(w.Model.Choice().CheckedFiles(), 0u);
    EXPECT_TRUE(w.View.Boxes.empty());
}

TEST(WindowPane, KeepingLeavesWhatStandsAtAnItemsPath) {
    TTempDir dir;
    TWindow w;
    w.View.SetText(TControl::edtPkg, SmallArchive(dir));
    w.View.SetText(TControl::edtDest, dir / "out");
    std::filesystem::create_directory(PathOf(dir / "out"));
    WriteFile(dir / "out/last", ToBytes("edited"));
    w.View.SetChecked(TControl::chkKeep, true);
    w.ClickUnpack();
    EXPECT_EQ(Slurp(dir / "out/last"), "edited");
    EXPECT_EQ(Slurp(dir / "out/sub/a.txt"), "aaa");
    // The summary counts what was left as it stood.
    ASSERT_EQ(DoneDetails(w.View).size(), 1u);
    EXPECT_EQ(DoneDetails(w.View)[0].rfind("Файлов: 2, папок: 1, не заменено: 1, 4 Б", 0), 0u)
        << DoneDetails(w.View)[0];
    w.View.SetChecked(TControl::chkKeep, false);
    w.ClickUnpack();
    EXPECT_EQ(Slurp(dir / "out/last"), "end");
    // Only an archive keeps: the option goes with its mode.
    w.View.SetChecked(TControl::rdbZL, true);
    w.Model.SyncModeControls();
    EXPECT_FALSE(w.View.Enabled(TControl::chkKeep));
}

TEST(WindowPane, AZlFileForTheArchiveBoxSwitchesTheMode) {
    TTempDir dir;
    WriteFile(dir / "rus.dat", Zl02(ToBytes("текст")));
    TWindow w;
    w.View.Events.clear();
    // Browsed: the dialog offers archives first, and the mode follows the file.
    w.View.ChosenFile = dir / "rus.dat";
    w.Model.Clicked(TControl::btnPkg);
    EXPECT_EQ(w.View.Events.front(), "file dialog pkg");
    EXPECT_TRUE(w.View.Checked(TControl::rdbZL));
    EXPECT_EQ(w.View.Text(TControl::edtZL), dir / "rus.dat");
    EXPECT_EQ(w.View.Text(TControl::edtPkg), "common.pkg");
    // Browsed in the ZL row, any file stays there.
    w.View.Events.clear();
    w.View.ChosenFile = SmallArchive(dir);
    w.Model.Clicked(TControl::btnZL);
    EXPECT_EQ(w.View.Events.front(), "file dialog zl");
    EXPECT_TRUE(w.View.Checked(TControl::rdbZL));
    EXPECT_EQ(w.View.Text(TControl::edtZL), dir / "in.pkg");

    // Typed and left.
    TWindow typed;
    typed.View.SetText(TControl::edtPkg, SmallArchive(dir));
    typed.Model.ArchiveBoxLeft();
    typed.View.SetText(TControl::edtPkg, dir / "rus.dat");
    typed.Model.ArchiveBoxLeft();
    EXPECT_TRUE(typed.View.Checked(TControl::rdbZL));
    EXPECT_EQ(typed.View.Text(TControl::edtZL), dir / "rus.dat");
    // The archive's box again names the archive whose contents the pane shows.
    EXPECT_EQ(typed.View.Text(TControl::edtPkg), SmallArchive(dir));
    EXPECT_EQ(typed.Model.Contents().Count(), 4u);
    // An archive typed and left is read into the pane.
    typed.View.SetChecked(TControl::rdbPkg, true);
    typed.View.SetText(TControl::edtPkg, SmallArchive(dir));
    typed.Model.ArchiveBoxLeft();
    EXPECT_TRUE(typed.View.Checked(TControl::rdbPkg));
    EXPECT_EQ(typed.Model.Contents().Count(), 4u);
}

TEST(WindowPane, SeveralFilesDroppedAreUnpackedOneAfterAnother) {
    TTempDir dir;
    WriteFile(dir / "a.pkg", BuildArchive(Group("", {Stored("x", "xx")})).Bytes);
    WriteFile(dir / "b.v1.pkg", BuildArchive(Group("", {Stored("y", "yyy")})).Bytes);
    WriteFile(dir / "rus.dat", Zl02(ToBytes("zz")));
    TWindow w;
    w.View.SetText(TControl::edtDest, dir / "out");
    // A folder among several has no place: nothing runs.
    EXPECT_FALSE(w.Model.TakePaths({dir / "a.pkg", dir.Path()}));
    EXPECT_FALSE(Exists(dir / "out"));
    // Nor does anything without a destination: the folders would be made at the disk's top.
    TWindow nowhere;
    nowhere.View.SetText(TControl::edtDest, "");
    EXPECT_FALSE(nowhere.Model.TakePaths({dir / "a.pkg", dir / "b.v1.pkg"}));
    EXPECT_TRUE(nowhere.View.Boxes.empty());

    ASSERT_TRUE(w.Model.TakePaths({dir / "a.pkg", dir / "b.v1.pkg", dir / "rus.dat"}));
    EXPECT_EQ(Slurp(dir / "out/a/x"), "xx");
    EXPECT_EQ(Slurp(dir / "out/b.v1/y"), "yyy");
    EXPECT_EQ(Slurp(dir / "out/rus.dat"), "zz");
    ASSERT_EQ(w.View.Boxes.size(), 1u); // one summary for them all
    EXPECT_EQ(w.View.Boxes[0].Detail.rfind("Файлов: 3, папок: 0, 7 Б", 0), 0u)
        << w.View.Boxes[0].Detail;
    EXPECT_EQ(w.View.Text(TControl::edtPkg), dir / "a.pkg");
    EXPECT_EQ(w.View.Text(TControl::btnUnPack), "Распаковать");

    // One that fails does not hold up the rest: what was done is summed up, then the error box
    // says how many failed.
    TWindow failing;
    failing.View.SetText(TControl::edtDest, dir / "out2");
    WriteFile(dir / "bad.pkg", ToBytes("xx"));
    ASSERT_TRUE(failing.Model.TakePaths({dir / "bad.pkg", dir / "a.pkg"}));
    EXPECT_EQ(Slurp(dir / "out2/a/x"), "xx");
    failing.View.RunLater();
    ASSERT_EQ(failing.View.Boxes.size(), 2u);
    EXPECT_EQ(failing.View.Boxes[0].Kind, TMessageKind::Done);
    const TMessage& error = failing.View.Boxes[1];
    EXPECT_EQ(error.Kind, TMessageKind::Error);
    EXPECT_EQ(error.Detail, ShownPath(dir / "bad.pkg") + "\nНе распакованы архивы: 1 из 2");
    EXPECT_EQ(error.Help, ErrorHelp(error.Text));
    EXPECT_FALSE(error.Help.empty());
}

TEST(WindowPane, OwnFolderNames) {
    const struct {
        const char* Path;
        const char* Name;
    } cases[] = {{"/d/common.pkg", "common"}, {"/d/a.b.pkg", "a.b"},   {"/d/noext", "noext"},
                 {"/d/.pkg", ".pkg"},         {"rel.PKG", "rel"},      {"/d.x/plain", "plain"},
                 {"/d/..pkg", "..pkg"},       {"/d/...pkg", "...pkg"}, {"/d/.a.pkg", ".a"},
                 {"/d/a..pkg", "a."}};
    for (const auto& c : cases)
        EXPECT_EQ(OwnFolderName(c.Path), c.Name) << c.Path;
}

// Archives whose names are dots before the extension each get a folder of their own, inside the
// destination: none is unpacked into it or above it.
TEST(WindowPane, DroppedNamesOfDotsStayInTheirOwnFolders) {
    TTempDir dir;
    std::filesystem::create_directory(PathOf(dir / "in"));
    WriteFile(dir / "in/...pkg", BuildArchive(Group("", {Stored("three", "3")})).Bytes);
    WriteFile(dir / "in/..pkg", BuildArchive(Group("", {Stored("two", "2")})).Bytes);
    TWindow w;
    w.View.SetText(TControl::edtDest, dir / "out");
    ASSERT_TRUE(w.Model.TakePaths({dir / "in/...pkg", dir / "in/..pkg"}));
    EXPECT_EQ(Slurp(dir / "out/...pkg/three"), "3");
    EXPECT_EQ(Slurp(dir / "out/..pkg/two"), "2");
    EXPECT_EQ(ListDir(dir.Path()), (Lines{"in", "out"}));
    EXPECT_EQ(ListDir(dir / "out"), (Lines{"...pkg", "..pkg"}));
}

// A dropped archive's folder is named by the window, not the user: a link someone put at that
// name is refused, not followed, and the other archives are still unpacked.
TEST(WindowPane, ADroppedArchivesFolderThatIsALinkIsRefused) {
    TTempDir dir;
    std::filesystem::create_directories(PathOf(dir / "out"));
    std::filesystem::create_directories(PathOf(dir / "elsewhere"));
    std::error_code error;
    std::filesystem::create_directory_symlink(PathOf(dir / "elsewhere"), PathOf(dir / "out/a"),
                                              error);
    if (error || !std::filesystem::is_symlink(PathOf(dir / "out/a")))
        GTEST_SKIP() << "this system lets the tests make no links";
    WriteFile(dir / "a.pkg", BuildArchive(Group("", {Stored("x", "xx")})).Bytes);
    WriteFile(dir / "b.pkg", BuildArchive(Group("", {Stored("y", "yyy")})).Bytes);
    TWindow w;
    w.View.SetText(TControl::edtDest, dir / "out");
    ASSERT_TRUE(w.Model.TakePaths({dir / "a.pkg", dir / "b.pkg"}));
    w.View.RunLater();
    EXPECT_TRUE(ListDir(dir / "elsewhere").empty());
    EXPECT_EQ(Slurp(dir / "out/b/y"), "yyy");
    ASSERT_EQ(w.View.Boxes.size(), 2u);
    const TMessage& box = w.View.Boxes[1];
    EXPECT_EQ(box.Kind, TMessageKind::Error);
    EXPECT_EQ(box.Detail, ShownPath(dir / "out/a") + "\nНе распакованы архивы: 1 из 2");
    EXPECT_EQ(box.Help, ErrorHelp(ErrorText::LinkAtFolder));
}

TEST(ErrorHelp, EveryErrorARunEndsWithIsExplained) {
    const std::vector<std::string> texts{
        ErrorText::FileNotFound,
        ErrorText::InvalidFilename,
        ErrorText::TooManyOpenFiles,
        ErrorText::AccessDenied,
        ErrorText::ReadBeyondEof,
        ErrorText::DiskFull,
        ErrorText::CannotCreateDir,
        ErrorText::RangeCheck,
        ErrorText::IntegerOverflow,
        ErrorText::OutOfMemory,
        ErrorText::NotZl,
        ErrorText::DamagedData,
        ErrorText::ReplacesInput,
        ErrorText::NotPlainFile,
        ErrorText::LinkAtFolder,
        "I/O error 5",
        "Incomplete files: 3",
        "Not enough free space: the files need 2 GiB, 1 GiB is free"};
    std::set<std::string> helps;
    for (const std::string& text : texts) {
        const std::string help = ErrorHelp(text);
        EXPECT_FALSE(help.empty()) << text;
        EXPECT_EQ(ErrorHelp(DisplayText(text)), help) << text; // as the box shows it
        helps.insert(help);
    }
    EXPECT_EQ(helps.size(), texts.size()); // each its own words
    for (const char* unknown : {"", "Disk", "Disk full of", "I/O error", "incomplete files: 1"})
        EXPECT_EQ(ErrorHelp(unknown), "") << unknown;
}
