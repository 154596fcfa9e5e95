// The window's decisions, free of any toolkit: its first state, the mode's controls, the paths it
// takes in, how its boxes become a run, the unpack button's states and how a run's end is shown.
#pragma once

#include "platform/Paths.h"
#include "run/BufferedOps.h"
#include "run/Runner.h"
#include "window/Contents.h"
#include "window/ContentsChoice.h"
#include "window/ContentsFilter.h"
#include "window/WindowView.h"

#include <cstdint>
#include <optional>

#include <string>
#include <vector>

namespace dorvane {

// The columns of the contents, in the order both windows show them.
enum class TContentsColumn { Name, Kind, Size, Packed, Address };

// What both windows decide, written once; each window is a TWindowView and hands its events
// here. The runner and the window operations are the window's own: the model runs them.
class TWindowModel {
public:
    TWindowModel(TWindowView& view, TRunner& runner, TBufferedOps& ops)
        : View(view), Runs(runner), Ops(ops) {}

    // The controls' first texts and states, the archive mode chosen.
    void Start();

    // A click on a button or a radio button.
    void Clicked(TControl control);

    // Makes the enabled controls and tab stops those of the chosen mode.
    void SyncModeControls();
    // The file box of the chosen mode, where the keyboard starts.
    TControl ModeBox() const;

    // Takes a local file or folder as a drop does: a folder becomes the destination; a file that
    // starts with a ZL signature the ZL file, any other file the archive, the mode switching as
    // for a click. False, with nothing changed, during a run.
    bool TakePath(const std::string& path);
    // Several paths dropped at once. One is taken as TakePath takes it; several files are
    // unpacked one after another at once, each archive into a folder of its own name under the
    // destination and each ZL file into the destination, with one summary. False, with nothing
    // changed, during a run, when a folder is among several, or with no destination.
    bool TakePaths(const std::vector<std::string>& paths);
    // The archive box was edited and left: a ZL file there switches the mode as a drop does.
    void ArchiveBoxLeft();
    // The program's arguments, FILE [DEST]: FILE taken as a drop, DEST as the destination.
    void TakeArguments(const std::vector<std::string>& arguments);
    // Whether the window takes a drop now: never during a run.
    bool TakesDrops() const { return !Runs.Running(); }

    // Asks to close the window. True when it may close now; during a run the request is kept
    // and the window closes at the run's end.
    bool RequestClose() { return Runs.RequestClose(); }

    // What the unpack button does: start a run, confirm a stop, or nothing while one unwinds.
    void UnpackClicked();
    // What the pack button does while idle. In archive mode: a copy of the archive with the
    // destination's files put back (the new ones too when asked), named with the save dialog. In
    // ZL mode: the file unpacking the ZL box's file wrote, or one chosen when there is none,
    // packed as a ZL file named with the save dialog. A cancelled dialog starts nothing.
    void PackClicked();
    // The packing the pack button would run, its files asked for by the dialogs as it asks
    // them: nothing during a run or when a dialog is cancelled.
    std::optional<TRunInput> PackInput();
    // What the test button does while idle: reads and inflates the archive box's archive (in ZL
    // mode the ZL box's file) as unpacking would, writes nothing, and names the damaged files in
    // the log.
    void TestClicked();

    // The archive box's contents as last read, the filter over them and their check boxes. A
    // run of that archive unpacks the checked files, or all when none is checked.
    const TContents& Contents() const { return Items; }
    const TContentsFilter& Filter() const { return RowFilter; }
    const TContentsChoice& Choice() const { return Checks; }
    // The filter box's text changed.
    void FilterChanged(const std::string& text);
    // A check box of the contents was clicked.
    void CheckEntry(std::uint32_t entry, bool checked);
    // An entry's packed size as its row shows it, read the first time it is asked for.
    std::string PackedText(std::uint32_t entry);
    // The text of an entry's row in a column, as both windows show it: the name with no control
    // character, the kind, the sizes of a file (none for a group), the address in hex.
    std::string CellText(std::uint32_t entry, TContentsColumn column);
    // The entry that became current: its preview is shown.
    void EntryChosen(std::uint32_t entry);
    // Unpacks `entries` (and what they hold) into a new temporary folder, as a run of the
    // window, for a drag onto a file manager: the files and folders made for them, as full
    // paths, or none when nothing was made.
    std::vector<std::string> DragOut(const std::vector<std::uint32_t>& entries);

private:
    // What a run of several inputs has come to so far.
    struct TBatch;

    void BrowseFile(TControl box);
    void BrowseDest();
    void RunOnce();
    // What a run of the window does, for its boxes.
    enum class TRunKind { Unpack, Pack, Test };
    // Runs `inputs` one after another as one run of the window: one stop, one summary; the
    // completion box opens `folder`. A packing or a test is one input.
    void RunAll(const std::vector<TRunInput>& inputs, const std::string& folder,
                TRunKind kind = TRunKind::Unpack);
    void AskStop();
    // The pack and test buttons and the pack option follow the mode, and none is used during a
    // run.
    void SyncPackControls();
    // A packing's notes in the log, each with what it means.
    void LogNotes(const std::vector<TRunNote>& notes);
    // `dest` is the destination as the run took it.
    void ShowCompletion(const TBatch& batch, const std::string& dest, TRunKind kind);
    void ShowError(const std::string& text, const std::string& file, const std::string& note,
                   TRunKind kind = TRunKind::Unpack);
    std::string DefaultDest() const;
    // Reads the archive box's archive into the contents, unless they are that archive's.
    void ReadContents();
    // Whether the contents are of the archive a run of the boxes would unpack.
    bool ContentsAreOf(const std::string& archive) const;

    TWindowView& View;
    TRunner& Runs;
    TBufferedOps& Ops;
    TContents Items;
    TContentsFilter RowFilter{Items};
    TContentsChoice Checks{Items};
    std::string ContentsPath; // the archive the contents were read from, full
    std::string ContentsBox;  // the archive's box as it read then
    std::vector<std::optional<std::uint64_t>> Packed; // by entry, once asked for
};

// How the window's boxes become a run's input: the archive or the ZL file, as the mode says,
// into the destination.
TRunInput RunInputOf(bool archive, const std::string& pkg, const std::string& zl,
                     const std::string& dest);

// The name a packing's save dialog suggests for an archive's copy: beside it, "-new" after its
// name and before its extension ("common.pkg" -> "common-new.pkg").
std::string CopyNameOf(std::string_view archivePath);

// A path as a box shows it: with the system's separators, and no control character of it
// reaching the screen.
std::string ShownPath(std::string path);

} // namespace dorvane
