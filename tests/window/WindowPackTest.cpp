// Packing from the window, tried on a recording view: the dialogs asked and the run they make, the
// controls during it, its end, and the Russian explanations of its notes and errors.
#include "window/PackHelp.h"
#include "window/WindowModel.h"
#include "window/WindowTexts.h"

#include "pack/ArchiveRepacker.h"
#include "pack/DataBlock.h"
#include "pack/ZlPacker.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "tests/window/RecordingView.h"
#include "window/ErrorHelp.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

// A window whose archive box names the small archive and whose destination holds it unpacked,
// as the modder's loop has it before they pack: `dir`/in.pkg into `dir`/out.
struct TUnpackedWindow : TWindow {
    // Unpacked by another window: this one's first run is its packing.
    explicit TUnpackedWindow(const TTempDir& dir) {
        TWindow unpacking;
        unpacking.View.SetText(TControl::edtPkg, SmallArchive(dir));
        unpacking.View.SetText(TControl::edtDest, dir / "out");
        unpacking.ClickUnpack();
        View.SetText(TControl::edtPkg, dir / "in.pkg");
        View.SetText(TControl::edtDest, dir / "out");
        View.Events.clear();
    }

    void ClickPack() {
        const THangGuard guard("the window's packing");
        Model.Clicked(TControl::btnPack);
    }
};

void MakeFolder(const std::string& path) {
    std::filesystem::create_directories(PathOf(path));
}

// A ZL mode window whose ZL box names `dir`/rus.dat and whose destination is `dir`/out.
void ToZlMode(TWindow& w, const TTempDir& dir) {
    w.View.SetChecked(TControl::rdbZL, true);
    w.Model.Clicked(TControl::rdbZL);
    w.View.SetText(TControl::edtZL, dir / "rus.dat");
    w.View.SetText(TControl::edtDest, dir / "out");
    w.View.Events.clear();
    MakeFolder(dir / "out");
}

bool Has(const std::vector<std::string>& events, const std::string& event) {
    return std::ranges::find(events, event) != events.end();
}

// What unpacking `archive` gives at `item`.
std::string UnpackedItem(const TTempDir& dir, const std::string& archive, const std::string& item) {
    TWindow check;
    check.View.SetText(TControl::edtPkg, archive);
    check.View.SetText(TControl::edtDest, dir / "check");
    check.ClickUnpack();
    return Slurp(dir / "check" + "/" + item);
}

} // namespace

TEST(WindowPack, TheButtonAndItsOptionStandUnderKeep) {
    TWindow w;
    EXPECT_EQ(w.View.Text(TControl::chkAddNew), "Добавлять новые файлы");
    EXPECT_EQ(w.View.Text(TControl::btnPack), "Упаковать...");
    EXPECT_EQ(AccessibleName(TControl::btnPack), "Упаковать");
    EXPECT_EQ(AccessibleName(TControl::chkAddNew), "Добавлять новые файлы");
    EXPECT_EQ(Mnemonic(TControl::chkAddNew), "Д");
    EXPECT_EQ(Mnemonic(TControl::btnPack), "У");
    // Each letter reaches one control only.
    std::set<std::string_view> letters;
    for (TControl control : AllControls) {
        const std::string_view letter = Mnemonic(control);
        if (letter.empty())
            continue;
        EXPECT_TRUE(letters.insert(letter).second) << letter;
    }
    EXPECT_FALSE(w.View.Checked(TControl::chkAddNew));
    EXPECT_TRUE(w.View.Enabled(TControl::btnPack));
    EXPECT_TRUE(w.View.Enabled(TControl::chkAddNew));
    // Below "Не заменять существующие файлы", above the filter, the contents shortened for them.
    const auto at = [](TControl control) {
        for (const TPlaced& p : LayOut(WindowDesignWidth, DesignHeight))
            if (p.Control == control)
                return p.Rect;
        throw std::logic_error("a control with no place");
    };
    const TRect keep = at(TControl::chkKeep), add = at(TControl::chkAddNew),
                pack = at(TControl::btnPack), filter = at(TControl::edtFilter),
                tree = at(TControl::tvContents), preview = at(TControl::pnlPreview);
    EXPECT_LT(keep.Top + keep.Height, add.Top);
    EXPECT_LT(add.Top + add.Height, pack.Top);
    EXPECT_LT(pack.Top + pack.Height, filter.Top);
    EXPECT_LT(filter.Top + filter.Height, tree.Top);
    EXPECT_EQ(tree.Top + tree.Height + 5, preview.Top);
    EXPECT_EQ(preview.Top, 255); // the preview stays where it was
}

// The modder's loop: the archive's copy gets the destination's files, named with the save
// dialog, which suggests a name beside the archive.
TEST(WindowPack, AnArchiveIsPackedFromTheDestination) {
    for (const bool addNew : {false, true}) {
        TTempDir dir;
        TUnpackedWindow w(dir);
        w.View.SetChecked(TControl::chkAddNew, addNew);
        w.View.SavedFile = dir / "copy.pkg";
        const auto input = w.Model.PackInput();
        ASSERT_TRUE(input);
        EXPECT_EQ(input->Mode, TRunInput::TMode::Repack);
        EXPECT_EQ(input->Input, dir / "in.pkg");
        EXPECT_EQ(input->Folder, dir / "out");
        EXPECT_EQ(input->Output, dir / "copy.pkg");
        EXPECT_EQ(input->AddNew, addNew);
        EXPECT_EQ(input->Level, 9);
        EXPECT_EQ(w.View.Events, std::vector<std::string>{"save dialog pkg " + dir / "in-new.pkg"});
    }

    TTempDir dir;
    TUnpackedWindow w(dir);
    WriteFile(dir / "out/sub/a.txt", ToBytes("changed"));
    MakeFolder(dir / "made"); // a save dialog names a file in a folder that is there
    w.View.SavedFile = dir / "made/copy.pkg";
    w.View.Answer = [](const TMessage& m) {
        return m.Kind == TMessageKind::Done ? TBoxAnswer::OpenFolder : TBoxAnswer::Ok;
    };
    w.ClickPack();
    ASSERT_EQ(w.View.Boxes.size(), 1u);
    const TMessage& done = w.View.Boxes[0];
    EXPECT_EQ(done.Kind, TMessageKind::Done);
    EXPECT_EQ(done.Text, "Упаковка завершена");
    EXPECT_EQ(done.Detail.rfind("Файлов: 1, папок: 0, 7 Б за ", 0), 0u) << done.Detail;
    EXPECT_EQ(done.Detail.find('\n'), std::string::npos) << done.Detail; // no notes
    // "Открыть папку" opens the copy's folder.
    EXPECT_EQ(w.View.Opened, std::vector<std::string>{dir / "made"});
    EXPECT_EQ(w.View.ButtonCaptions.back(), "Распаковать");
    EXPECT_TRUE(w.View.LaterTasks.empty());
    EXPECT_EQ(UnpackedItem(dir, dir / "made/copy.pkg", "sub/a.txt"), "changed");
    EXPECT_EQ(UnpackedItem(dir, dir / "made/copy.pkg", "last"), "end");
}

TEST(WindowPack, TheCopysNameIsSuggestedBesideTheArchive) {
    const struct {
        std::string Archive;
        std::string Copy;
    } cases[] = {
        {"/g/common.pkg", "/g/common-new.pkg"},
        {"/g/a.b.pkg", "/g/a.b-new.pkg"},
        {"/g/noext", "/g/noext-new"},
        {"/g.d/archive", "/g.d/archive-new"},
        {"/g/.pkg", "/g/.pkg-new"},
        {"common.pkg", "common-new.pkg"},
        {"C:\\g\\common.pkg", "C:\\g\\common-new.pkg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyNameOf(c.Archive), c.Copy) << c.Archive;
}

// The translator's loop: what unpacking the ZL file wrote is packed back, no file asked for; with
// no such file one is asked for, with every file shown.
TEST(WindowPack, AZlFileIsPackedFromWhatItsUnpackingWrote) {
    {
        TTempDir dir;
        TWindow w;
        ToZlMode(w, dir);
        WriteFile(dir / "out/rus.dat", ToBytes("текст перевода"));
        w.View.SavedFile = dir / "packed.dat";
        const auto input = w.Model.PackInput();
        ASSERT_TRUE(input);
        EXPECT_EQ(input->Mode, TRunInput::TMode::PackZl);
        EXPECT_EQ(input->Input, dir / "out/rus.dat");
        EXPECT_EQ(input->Output, dir / "packed.dat");
        EXPECT_EQ(input->Level, 9);
        EXPECT_FALSE(input->Zl01);
        EXPECT_EQ(w.View.Events, std::vector<std::string>{"save dialog zl " + dir / "rus.dat"});

        w.View.Events.clear();
        w.Model.Clicked(TControl::btnPack);
        ASSERT_EQ(w.View.Boxes.size(), 1u);
        EXPECT_EQ(w.View.Boxes[0].Text, "Упаковка завершена");
        EXPECT_EQ(w.View.Boxes[0].Detail.rfind("Файлов: 1, папок: 0, 27 Б за ", 0), 0u)
            << w.View.Boxes[0].Detail;
        EXPECT_EQ(Slurp(dir / "packed.dat").substr(0, 4), "ZL02");
        // Unpacked again, it gives the file back.
        w.View.SetText(TControl::edtZL, dir / "packed.dat");
        w.View.SetText(TControl::edtDest, dir / "again");
        w.ClickUnpack();
        EXPECT_EQ(Slurp(dir / "again/packed.dat"), "текст перевода");
    }
    for (const bool chosen : {false, true}) {
        TTempDir dir;
        TWindow w;
        ToZlMode(w, dir);
        WriteFile(dir / "mine.txt", ToBytes("x"));
        if (chosen)
            w.View.ChosenFile = dir / "mine.txt";
        w.View.SavedFile = dir / "packed.dat";
        const auto input = w.Model.PackInput();
        ASSERT_EQ(input.has_value(), chosen);
        std::vector<std::string> events{"file dialog any"};
        if (chosen) {
            EXPECT_EQ(input->Input, dir / "mine.txt");
            events.push_back("save dialog zl " + dir / "rus.dat");
        }
        EXPECT_EQ(w.View.Events, events);
    }
}

// A dialog cancelled starts nothing: no run, no box, no file.
TEST(WindowPack, ACancelledDialogStartsNothing) {
    TTempDir dir;
    TUnpackedWindow w(dir);
    w.View.SavedFile = std::nullopt;
    w.ClickPack();
    TWindow z;
    ToZlMode(z, dir);
    z.View.SavedFile = dir / "packed.dat"; // the file to pack is asked for first, and cancelled
    z.Model.Clicked(TControl::btnPack);
    for (const TWindow* window : std::initializer_list<const TWindow*>{&w, &z}) {
        EXPECT_FALSE(Has(window->View.Events, "clear"));
        EXPECT_TRUE(window->View.Boxes.empty());
        EXPECT_TRUE(window->View.LaterTasks.empty());
    }
    EXPECT_EQ(ListDir(dir.Path()), (std::vector<std::string>{"in.pkg", "out"}));
}

// During any run the pack button and its option are disabled, and a click on the button does
// nothing; after it they follow the mode again.
TEST(WindowPack, NoPackingDuringARun) {
    const struct {
        bool Pack;
        bool Zl;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        TTempDir dir;
        TUnpackedWindow w(dir);
        if (c.Zl) {
            WriteFile(dir / "rus.dat", Zl02(ToBytes("hello")));
            WriteFile(dir / "out/rus.dat", ToBytes("hello again"));
            ToZlMode(w, dir);
        }
        w.View.SavedFile = dir / "packed";
        bool packDisabled = false, addDisabled = false;
        std::string caption;
        std::size_t eventsDuring = 0;
        const auto during = [&] {
            packDisabled = !w.View.Enabled(TControl::btnPack);
            addDisabled = !w.View.Enabled(TControl::chkAddNew);
            caption = w.View.Text(TControl::btnUnPack);
            eventsDuring = w.View.Events.size();
            w.Model.Clicked(TControl::btnPack); // asks nothing
            // A mode switch meanwhile keeps them disabled too.
            w.Model.Clicked(c.Zl ? TControl::rdbZL : TControl::rdbPkg);
            EXPECT_FALSE(w.View.Enabled(TControl::btnPack));
            EXPECT_FALSE(w.View.Enabled(TControl::chkAddNew));
            EXPECT_EQ(w.View.Events.size(), eventsDuring + 1); // the mode's focus move alone
        };
        // A ZL file's run lets no event through: its end is what is seen.
        if (c.Zl)
            w.View.WhilePosting = during;
        else
            w.Ops.AtPump = during;
        if (c.Pack)
            w.ClickPack();
        else
            w.ClickUnpack();
        EXPECT_TRUE(packDisabled) << c.Pack << c.Zl;
        EXPECT_TRUE(addDisabled) << c.Pack << c.Zl;
        EXPECT_EQ(caption, "Прервать") << c.Pack << c.Zl;
        EXPECT_TRUE(w.View.Enabled(TControl::btnPack)) << c.Pack << c.Zl;
        EXPECT_EQ(w.View.Enabled(TControl::chkAddNew), !c.Zl) << c.Pack << c.Zl;
        EXPECT_EQ(w.Runs.State(), TRunState::Idle);
    }
}

// "Прервать" stops a repacking with the same question; the copy is not written.
TEST(WindowPack, APackingIsStoppedAsAnUnpackingIs) {
    TTempDir dir;
    TUnpackedWindow w(dir);
    WriteFile(dir / "out/sub/a.txt", ToBytes("changed"));
    w.View.SavedFile = dir / "copy.pkg";
    w.View.Answer = [](const TMessage& m) {
        return m.Kind == TMessageKind::StopQuestion ? TBoxAnswer::Yes : TBoxAnswer::Ok;
    };
    w.Ops.AtPump = [&] { w.Model.Clicked(TControl::btnUnPack); };
    w.ClickPack();
    ASSERT_EQ(w.View.Boxes.size(), 2u);
    EXPECT_EQ(w.View.Boxes[0].Kind, TMessageKind::StopQuestion);
    EXPECT_EQ(w.View.Boxes[1].Text, "Упаковка завершена");
    EXPECT_EQ(w.View.Boxes[1].Detail, "Прервано: ничего не записано");
    EXPECT_FALSE(Exists(dir / "copy.pkg"));
    EXPECT_EQ(w.Runs.State(), TRunState::Idle);
}

// A repacking's notes go to the log, each followed by what it means, and the completion box
// counts the files left out.
TEST(WindowPack, TheNotesAreExplainedInTheLog) {
    TTempDir dir;
    TUnpackedWindow w(dir);
    WriteFile(dir / "out/extra.txt", ToBytes("new"));
    WriteFile(dir / "out/sub/more.txt", ToBytes("new too"));
    WriteFile(dir / "out/last", ToBytes("changed"));
    w.View.SavedFile = dir / "copy.pkg";
    w.ClickPack();
    ASSERT_EQ(w.View.Boxes.size(), 1u);
    const std::string& detail = w.View.Boxes[0].Detail;
    EXPECT_EQ(detail.rfind("Файлов: 1, ", 0), 0u) << detail;
    EXPECT_NE(detail.find("\nНе упаковано файлов: 2. Подробности — в журнале."), std::string::npos)
        << detail;
    const std::string help = PackNoteHelp(PackText::NotInArchive);
    ASSERT_FALSE(help.empty());
    for (const std::string& file : {std::string("extra.txt"), std::string("sub/more.txt")}) {
        const auto line = std::ranges::find_if(w.Ops.Lines, [&](const std::string& l) {
            return l.starts_with("NOTE: ") && l.find(ShownPath(file)) != std::string::npos;
        });
        ASSERT_NE(line, w.Ops.Lines.end()) << file;
        EXPECT_TRUE(line->ends_with(": Not in the archive; not packed")) << *line;
        ASSERT_NE(line + 1, w.Ops.Lines.end());
        EXPECT_EQ(*(line + 1), "      " + help);
    }
    // The log's notes come after the run's own lines.
    EXPECT_TRUE(w.Ops.Lines.back().starts_with("      ")) << w.Ops.Lines.back();
}

// The output never replaces the input: the core's error is shown as any other, with what it
// means for a packing.
TEST(WindowPack, AnOutputOverItsInputIsAnError) {
    TTempDir dir;
    TWindow w;
    ToZlMode(w, dir);
    WriteFile(dir / "out/rus.dat", ToBytes("x"));
    w.View.SavedFile = dir / "out/rus.dat";
    w.Model.Clicked(TControl::btnPack);
    EXPECT_TRUE(w.View.Boxes.empty());
    w.View.RunLater();
    ASSERT_EQ(w.View.Boxes.size(), 1u);
    const TMessage& error = w.View.Boxes[0];
    EXPECT_EQ(error.Kind, TMessageKind::Error);
    EXPECT_EQ(error.Text, "Cannot replace the input file.");
    EXPECT_EQ(error.Detail, ShownPath(dir / "out/rus.dat"));
    EXPECT_EQ(error.Help, PackErrorHelp(ErrorText::ReplacesInput));
    EXPECT_NE(error.Help, ErrorHelp(ErrorText::ReplacesInput)); // not unpacking's explanation
    EXPECT_EQ(Slurp(dir / "out/rus.dat"), "x");
}

// Every note a packing can leave and every error of its own has a Russian explanation.
TEST(PackHelp, EveryNoteAndErrorIsExplained) {
    const struct {
        std::string Note;
        bool LeftOut;
    } notes[] = {
        {PackText::NotInArchive, true},
        {PackText::LinkNotFollowed, true},
        {PackText::NotPlainFile, true},
        {DisplayText(ErrorText::AccessDenied) + " " + PackText::NotRead, false},
        {std::string(PackText::SharedRecord) + "sub/b.txt; that file's content is packed for both",
         false},
        {PackText::SharedItem, false},
        {PackText::CatalogueOverlap, true},
        {PackText::ForeignLink, true},
        {PackText::DataPastEnd, true},
        {PackText::DataOverlap, true},
        {PackText::NameTooLong, true},
        {PackText::NameNotAnsi, true},
        {PackText::NameNotKept, true},
        {PackText::CatalogueFull, true},
        {PackText::NameClash, true},
        {PackText::FolderShared, true},
        {PackText::GroupLinkOverlap, true},
    };
    std::set<std::string> helps;
    for (const auto& c : notes) {
        const std::string help = PackNoteHelp(c.Note);
        EXPECT_FALSE(help.empty()) << c.Note;
        EXPECT_TRUE(helps.insert(help).second) << "the same explanation twice: " << c.Note;
        EXPECT_EQ(NoteLeavesFileOut(c.Note), c.LeftOut) << c.Note;
    }
    // A folder not read explains its reason too.
    const std::string unread = PackNoteHelp(notes[3].Note);
    EXPECT_TRUE(unread.ends_with(ErrorHelp(ErrorText::AccessDenied))) << unread;
    EXPECT_EQ(PackNoteHelp("Something else entirely"), "");
    EXPECT_FALSE(NoteLeavesFileOut("Something else entirely"));

    for (const char* error : {PackText::TooLargeForArchive, PackText::TooLargeForZl,
                              PackText::EmptyForZl, ErrorText::ReplacesInput}) {
        const std::string help = PackErrorHelp(error);
        EXPECT_FALSE(help.empty()) << error;
        EXPECT_EQ(PackErrorHelp(DisplayText(error)), help) << error; // with its full stop
        EXPECT_TRUE(helps.insert(help).second) << error;
    }
    // The rest are explained as for unpacking.
    EXPECT_EQ(PackErrorHelp(ErrorText::DiskFull), ErrorHelp(ErrorText::DiskFull));
    EXPECT_EQ(PackErrorHelp("I/O error 5"), ErrorHelp("I/O error 5"));
    EXPECT_EQ(PackErrorHelp("No such text"), "");
}
