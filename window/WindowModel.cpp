// The window's decisions: first state, mode, paths taken in, the unpack button and a run's end.
#include "window/WindowModel.h"

#include "archive/ItemContent.h"
#include "archive/WindowOps.h"
#include "archive/ZlFile.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/ScopeExit.h"
#include "run/RunTexts.h"
#include "window/ErrorHelp.h"
#include "window/PackHelp.h"
#include "window/WindowTexts.h"

#include <cstdio>

namespace dorvane {

TRunInput RunInputOf(bool archive, const std::string& pkg, const std::string& zl,
                     const std::string& dest) {
    return {archive ? TRunInput::TMode::Archive : TRunInput::TMode::SingleFile, archive ? pkg : zl,
            dest};
}

namespace {

// A row's kind as the contents' "Тип" column reads it.
std::string_view KindText(TListedKind kind) {
    switch (kind) {
    case TListedKind::Group:
        return texts::GroupKind;
    case TListedKind::Stored:
        return texts::StoredKind;
    case TListedKind::Compressed:
        return texts::CompressedKind;
    case TListedKind::Skipped:
        return texts::SkippedKind;
    case TListedKind::Unknown:
        break;
    }
    return texts::UnknownKind;
}

// How the readers know an item of the contents.
TItemKindClass ItemKindOf(const TContentsEntry& entry) {
    return entry.Kind == TListedKind::Compressed ? TItemKindClass::Compressed
                                                 : TItemKindClass::Stored;
}

// An archive path ('/' between names) with the system's separators.
std::string NativePath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = PathDelim;
    return path;
}

} // namespace

std::string ShownPath(std::string path) {
    return ShownText(NativePath(std::move(path)));
}

void TWindowModel::Start() {
    for (TControl control : AllControls)
        if (const auto text = InitialText(control); !text.empty())
            View.SetText(control, text);
    View.SetText(TControl::edtDest, DefaultDest());
    View.SetChecked(TControl::rdbPkg, true);
    SyncModeControls();
}

std::string TWindowModel::DefaultDest() const {
    return BelowFolder(View.HomeFolder(), texts::DefaultDestName);
}

void TWindowModel::Clicked(TControl control) {
    switch (control) {
    case TControl::rdbPkg:
    case TControl::rdbZL:
        SyncModeControls();
        break;
    case TControl::btnPkg:
        BrowseFile(TControl::edtPkg);
        break;
    case TControl::chkKeep: // read at a run's start
        break;
    case TControl::btnZL:
        BrowseFile(TControl::edtZL);
        break;
    case TControl::btnDest:
        BrowseDest();
        break;
    case TControl::btnUnPack:
        UnpackClicked();
        break;
    case TControl::btnPack:
        PackClicked();
        break;
    case TControl::btnTest:
        TestClicked();
        break;
    default:
        break;
    }
}

void TWindowModel::SyncModeControls() {
    const bool zl = View.Checked(TControl::rdbZL);
    View.SetEnabled(TControl::edtZL, zl);
    View.SetEnabled(TControl::btnZL, zl);
    View.SetEnabled(TControl::edtPkg, !zl);
    View.SetEnabled(TControl::btnPkg, !zl);
    View.SetEnabled(TControl::chkNoz, !zl);
    View.SetEnabled(TControl::chkKeep, !zl);
    // Only the chosen radio button is reached by Tab.
    View.SetTabStop(TControl::rdbPkg, !zl);
    View.SetTabStop(TControl::rdbZL, zl);
    SyncPackControls();
    // The keyboard never stays on a control that was just disabled.
    View.MoveFocusOffDisabled(zl ? TControl::rdbZL : TControl::rdbPkg);
}

void TWindowModel::SyncPackControls() {
    const bool idle = !Runs.Running();
    View.SetEnabled(TControl::btnPack, idle);
    View.SetEnabled(TControl::btnTest, idle);
    // A ZL file is one file: there is nothing to add to it.
    View.SetEnabled(TControl::chkAddNew, idle && !View.Checked(TControl::rdbZL));
}

TControl TWindowModel::ModeBox() const {
    return View.Checked(TControl::rdbZL) ? TControl::edtZL : TControl::edtPkg;
}

void TWindowModel::BrowseFile(TControl box) {
    // Opened between items of a run, the dialog would otherwise sit over a stale log.
    Ops.Flush();
    const auto chosen =
        View.ChooseFile(box == TControl::edtZL ? TFileKind::Zl : TFileKind::Archive);
    if (!chosen)
        return;
    // A ZL file chosen for the archive box is taken as a drop takes it: the mode follows.
    if (box == TControl::edtPkg && !Runs.Running() && StartsAsZl(*chosen)) {
        TakePath(*chosen);
        return;
    }
    View.SetText(box, *chosen);
    if (box == TControl::edtPkg && !Runs.Running())
        ReadContents();
}

void TWindowModel::ArchiveBoxLeft() {
    if (Runs.Running() || View.Checked(TControl::rdbZL))
        return;
    const std::string text = View.Text(TControl::edtPkg);
    if (!text.empty() && StartsAsZl(View.FullPath(text))) {
        TakePath(text);
        // The archive's box goes back to the archive the pane shows, as a ZL file browsed there
        // leaves it.
        View.SetText(TControl::edtPkg, ContentsBox);
    } else {
        ReadContents();
    }
}

// The archive's contents: read, filtered, checked, previewed and dragged out.

void TWindowModel::ReadContents() {
    const std::string text = View.Text(TControl::edtPkg);
    const std::string full = text.empty() ? std::string() : View.FullPath(text);
    if (ContentsAreOf(full))
        return;
    Items = full.empty() ? TContents() : TContents::Read(full);
    ContentsPath = full;
    ContentsBox = text;
    const std::string filter = RowFilter.Text();
    RowFilter = TContentsFilter(Items);
    RowFilter.SetFilter(filter);
    Checks = TContentsChoice(Items);
    Packed.assign(Items.Count(), std::nullopt);
    View.ShowContents();
    // A catalogue that could not be read whole says why in the preview at once: its row is too
    // narrow for the words.
    if (Items.ErrorText().empty())
        View.ShowPreview({});
    else
        EntryChosen(static_cast<std::uint32_t>(Items.Count()));
}

bool TWindowModel::ContentsAreOf(const std::string& archive) const {
    // Read again when asked for anew, so that a file replaced since shows as it is now.
    return !archive.empty() && archive == ContentsPath && Items.ErrorText().empty();
}

void TWindowModel::FilterChanged(const std::string& text) {
    RowFilter.SetFilter(text);
    View.ShowContents();
}

void TWindowModel::CheckEntry(std::uint32_t entry, bool checked) {
    if (entry < Items.Count() && !Runs.Running())
        Checks.SetChecked(static_cast<std::int32_t>(entry), checked);
}

std::string TWindowModel::PackedText(std::uint32_t entry) {
    if (entry >= Items.Count() || !Items.Entry(entry).IsFile())
        return {};
    auto& packed = Packed[entry];
    if (!packed) {
        try {
            TInputFile in(ContentsPath);
            const TContentsEntry& e = Items.Entry(entry);
            packed = PackedSize(in, e.Offset, e.Size, ItemKindOf(e));
        } catch (const RunError&) {
            return "?"; // the row's preview says what is wrong
        }
    }
    return RussianNumber(*packed);
}

std::string TWindowModel::CellText(std::uint32_t entry, TContentsColumn column) {
    if (entry >= Items.Count())
        return {};
    const TContentsEntry& e = Items.Entry(entry);
    switch (column) {
    case TContentsColumn::Name:
        // A name is shown, never obeyed.
        return ShownText(std::string(e.Name()));
    case TContentsColumn::Kind:
        return std::string(KindText(e.Kind));
    case TContentsColumn::Size:
        return e.IsFile() ? RussianNumber(e.Size) : std::string();
    case TContentsColumn::Packed:
        return PackedText(entry);
    case TContentsColumn::Address: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(e.Address));
        return hex;
    }
    }
    return {};
}

void TWindowModel::EntryChosen(std::uint32_t entry) {
    if (entry >= Items.Count() && !Items.ErrorText().empty()) {
        // The row that says why the catalogue could not be read whole: what it means.
        const std::string help = ErrorHelp(Items.ErrorText());
        View.ShowPreview({.Kind = TPreview::TKind::Error,
                          .Text = ShownText(Items.ErrorText()) + "\n" +
                                  ShownPath(Items.ErrorFile()) + "\n\n" + help});
        return;
    }
    if (entry >= Items.Count() || !Items.Entry(entry).IsFile()) {
        View.ShowPreview({});
        return;
    }
    const TContentsEntry& e = Items.Entry(entry);
    TPreview preview = MakePreview(ContentsPath, e.Offset, e.Size, ItemKindOf(e));
    if (preview.Kind == TPreview::TKind::Error) {
        const std::string help = ErrorHelp(preview.Text);
        preview.Text = ShownText(preview.Text) + (help.empty() ? "" : "\n\n" + help);
    }
    View.ShowPreview(preview);
}

std::vector<std::string> TWindowModel::DragOut(const std::vector<std::uint32_t>& entries) {
    if (Runs.Running() || entries.empty() || ContentsPath.empty())
        return {};
    // The entries' paths as a run selects them, by the same check boxes' rules.
    TContentsChoice dragged(Items);
    for (const std::uint32_t entry : entries)
        if (entry < Items.Count())
            dragged.SetChecked(static_cast<std::int32_t>(entry), true);
    if (dragged.CheckedFiles() == 0)
        return {};
    const std::string folder = View.NewTempFolder();
    if (folder.empty())
        return {};
    TRunInput input{TRunInput::TMode::Archive, ContentsPath, folder};
    input.Selection = dragged.Selection();
    const auto end = Runs.Run(input, [this](const TRunEnd&) { Ops.Flush(); });
    if (!end)
        return {};
    if (end->Error) {
        View.Later([this, text = DisplayText(*end->Error), file = end->ErrorFile] {
            ShowError(text, file, {});
        });
        return {};
    }
    std::vector<bool> isDragged(Items.Count(), false);
    for (const std::uint32_t entry : entries)
        if (entry < Items.Count())
            isDragged[entry] = true;
    std::vector<std::string> made;
    for (const std::uint32_t entry : entries) {
        if (entry >= Items.Count())
            continue;
        // A row whose group was dragged too comes with its group.
        bool inside = false;
        for (std::int32_t up = Items.Entry(entry).Parent; up != ContentsRoot && !inside;
             up = Items.Entry(static_cast<std::uint32_t>(up)).Parent)
            inside = isDragged[static_cast<std::uint32_t>(up)];
        // Only what a run writes: a passed-over or unknown row leaves nothing to offer.
        const TContentsEntry& e = Items.Entry(entry);
        if (!inside && (e.IsFile() || e.Kind == TListedKind::Group))
            made.push_back(BelowFolder(folder, NativePath(e.Path)));
    }
    return made;
}

void TWindowModel::BrowseDest() {
    Ops.Flush(); // as for the file dialog
    const std::string folder = View.ChooseFolder(texts::DestDialogTitle);
    if (!folder.empty()) // cancelling keeps the destination as it was
        View.SetText(TControl::edtDest, folder);
}

// Files and folders brought in from outside: a drop, or the program's arguments.

bool TWindowModel::TakePath(const std::string& path) {
    if (Runs.Running()) // the run took its texts at its start; a change now would only mislead
        return false;
    const std::string full = View.FullPath(path);
    if (View.IsFolder(full)) {
        View.SetText(TControl::edtDest, full);
        return true;
    }
    const bool zl = StartsAsZl(full);
    View.SetText(zl ? TControl::edtZL : TControl::edtPkg, full);
    // The mode switches as for a click.
    View.SetChecked(TControl::rdbPkg, !zl);
    View.SetChecked(TControl::rdbZL, zl);
    SyncModeControls();
    if (!zl)
        ReadContents();
    return true;
}

bool TWindowModel::TakePaths(const std::vector<std::string>& paths) {
    if (paths.size() == 1)
        return TakePath(paths[0]);
    if (paths.empty() || Runs.Running())
        return false;
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        files.push_back(View.FullPath(path));
        if (View.IsFolder(files.back())) // which of them would be the destination?
            return false;
    }
    const std::string dest = View.Text(TControl::edtDest);
    if (dest.empty()) // each archive's folder would land at the top of the disk
        return false;
    std::vector<TRunInput> inputs;
    for (const std::string& file : files) {
        if (StartsAsZl(file)) {
            inputs.push_back({TRunInput::TMode::SingleFile, file, dest});
        } else {
            TRunInput input{TRunInput::TMode::Archive, file,
                            BelowFolder(dest, OwnFolderName(file))};
            input.Keep = View.Checked(TControl::chkKeep);
            input.OwnFolder = true;
            inputs.push_back(std::move(input));
        }
    }
    // The archive box shows the first archive, as for one dropped.
    for (const TRunInput& input : inputs)
        if (input.Mode == TRunInput::TMode::Archive) {
            View.SetText(TControl::edtPkg, input.Input);
            View.SetChecked(TControl::rdbPkg, true);
            View.SetChecked(TControl::rdbZL, false);
            SyncModeControls();
            break;
        }
    RunAll(inputs, dest);
    return true;
}

void TWindowModel::TakeArguments(const std::vector<std::string>& arguments) {
    if (!arguments.empty())
        TakePath(arguments[0]);
    if (arguments.size() > 1)
        View.SetText(TControl::edtDest, View.FullPath(arguments[1]));
}

// The unpack button's run control: start a run, confirm a stop, report how the run ended.

void TWindowModel::UnpackClicked() {
    switch (Runs.State()) {
    case TRunState::Idle:
        RunOnce();
        break;
    case TRunState::Running:
        AskStop();
        break;
    case TRunState::Stopping: // the run is still unwinding: never a run in a run
        break;
    }
}

struct TWindowModel::TBatch {
    std::size_t Inputs = 0;
    TRunTally Tally{};
    // The files reached of those counted, over the archives run so far.
    TRunProgress Progress{};
    double Seconds = 0;
    bool Stopped = false;
    // The first error, with its file, and how many inputs ended with one.
    std::optional<std::string> Error{};
    std::string ErrorFile{};
    std::size_t Failed = 0;
    // What a packing did not take from its folder, or took with a loss.
    std::vector<TRunNote> Notes{};
};

std::string CopyNameOf(std::string_view archivePath) {
    // "-new" goes between the name and its extension, as an archive's own folder drops it; a
    // bare name starts at 0 (npos + 1).
    const std::size_t nameAt = archivePath.find_last_of(NameSeparators) + 1;
    const std::string stem = OwnFolderName(archivePath);
    return std::string(archivePath.substr(0, nameAt)) + stem + "-new" +
           std::string(archivePath.substr(nameAt + stem.size()));
}

std::optional<TRunInput> TWindowModel::PackInput() {
    if (Runs.Running())
        return std::nullopt;
    Ops.Flush(); // the dialogs open over the last run's log as it ended
    const std::string dest = View.Text(TControl::edtDest);
    if (View.Checked(TControl::rdbZL)) {
        // The translator's loop: the file unpacking the ZL file wrote goes back into it.
        const std::string zl = View.FullPath(View.Text(TControl::edtZL));
        std::string source = View.FullPath(BelowFolder(dest, FileNamePart(zl)));
        TEntryInfo info;
        if (RealFileSystem().InfoOf(source, info) != 0 || info.Kind != TEntryInfo::TKind::File) {
            const auto chosen = View.ChooseFile(TFileKind::Any);
            if (!chosen)
                return std::nullopt;
            source = View.FullPath(*chosen);
        }
        const auto output = View.ChooseSaveFile(true, zl);
        if (!output)
            return std::nullopt;
        TRunInput input{TRunInput::TMode::PackZl, source};
        input.Output = View.FullPath(*output);
        return input;
    }
    // The modder's loop: the folder the archive was unpacked into goes back into a copy.
    const std::string archive = View.FullPath(View.Text(TControl::edtPkg));
    const auto output = View.ChooseSaveFile(false, CopyNameOf(archive));
    if (!output)
        return std::nullopt;
    TRunInput input{TRunInput::TMode::Repack, archive, dest};
    input.Output = View.FullPath(*output);
    input.AddNew = View.Checked(TControl::chkAddNew);
    return input;
}

void TWindowModel::PackClicked() {
    if (const auto input = PackInput())
        RunAll({*input}, ContainingFolder(input->Output), TRunKind::Pack);
}

void TWindowModel::TestClicked() {
    if (Runs.Running())
        return;
    const bool zl = View.Checked(TControl::rdbZL);
    const TRunInput input{zl ? TRunInput::TMode::TestZl : TRunInput::TMode::Test,
                          View.FullPath(View.Text(ModeBox()))};
    RunAll({input}, {}, TRunKind::Test);
}

void TWindowModel::RunOnce() {
    // The texts are taken once, now; edits during the run do not change it.
    TRunInput input = RunInputOf(View.Checked(TControl::rdbPkg), View.Text(TControl::edtPkg),
                                 View.Text(TControl::edtZL), View.Text(TControl::edtDest));
    if (input.Mode == TRunInput::TMode::Archive) {
        input.Keep = View.Checked(TControl::chkKeep);
        // The checked files of the archive shown, when it is the one to unpack.
        if (ContentsAreOf(View.FullPath(input.Input)))
            input.Selection = Checks.Selection();
    }
    RunAll({input}, input.Folder);
}

void TWindowModel::RunAll(const std::vector<TRunInput>& inputs, const std::string& folder,
                          TRunKind kind) {
    View.SetText(TControl::btnUnPack, texts::Stop);
    View.ClearRunDisplay();
    View.AcceptDrops(false); // a drop during a run is refused at the door
    // No packing while anything runs; the keyboard goes to the stop button, not off the window.
    View.SetEnabled(TControl::btnPack, false);
    View.SetEnabled(TControl::btnTest, false);
    View.SetEnabled(TControl::chkAddNew, false);
    View.MoveFocusOffDisabled(TControl::btnUnPack);
    // Back at idle however the run's end goes, a failure to show it included.
    const TScopeExit idle([this] {
        View.SetText(TControl::btnUnPack, texts::Unpack);
        View.AcceptDrops(true);
        SyncPackControls();
    });

    TBatch batch{.Inputs = inputs.size()};
    bool closeAfter = false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const TRunInput& input = inputs[i];
        const bool last = i + 1 == inputs.size();
        const auto end = Runs.Run(input, [&](const TRunEnd& soFar) {
            batch.Notes.insert(batch.Notes.end(), soFar.Notes.begin(), soFar.Notes.end());
            batch.Tally.Files += soFar.Tally.Files;
            batch.Tally.Folders += soFar.Tally.Folders;
            batch.Tally.Bytes += soFar.Tally.Bytes;
            batch.Tally.Kept += soFar.Tally.Kept;
            batch.Progress.Counted =
                i == 0 ? soFar.Progress.Counted : batch.Progress.Counted && soFar.Progress.Counted;
            batch.Progress.FilesDone += soFar.Progress.FilesDone;
            batch.Progress.FilesTotal += soFar.Progress.FilesTotal;
            batch.Seconds += soFar.Seconds;
            // Packing one file takes no stop: once it is over, its file is written.
            batch.Stopped =
                Runs.State() == TRunState::Stopping && input.Mode != TRunInput::TMode::PackZl;
            if (soFar.Error) {
                if (!batch.Error) {
                    batch.Error = soFar.Error;
                    batch.ErrorFile = soFar.ErrorFile;
                }
                ++batch.Failed;
            }
            if (!last && !batch.Stopped && !Runs.CloseRequested())
                return; // the next input follows in the same run of the window
            LogNotes(soFar.Notes);
            Ops.Flush();
            // A single-file run lets no event through; a close request made meanwhile is seen now.
            View.LetPostedThrough();
            // Still a run while the box is up: a close request made then is kept for its end.
            if (!soFar.Error && !Runs.CloseRequested())
                ShowCompletion(batch, folder, kind);
            View.SetText(TControl::btnUnPack, texts::Unpack);
        });
        if (!end) // only an idle window starts a run
            return;
        closeAfter = end->CloseRequested;
        if (end->Stopped || closeAfter)
            break;
    }

    // The error is shown once this handler has been left, the window already back at idle.
    if (batch.Error) {
        std::string note;
        if (batch.Inputs > 1)
            note = std::string(texts::SomeFailed) + RussianNumber(batch.Failed) + " из " +
                   RussianNumber(batch.Inputs);
        View.Later([this, text = DisplayText(*batch.Error), file = batch.ErrorFile, note,
                    closeAfter, kind] {
            ShowError(text, file, note, kind);
            if (closeAfter)
                View.Close();
        });
    } else if (closeAfter) {
        View.Later([this] { View.Close(); });
    }
}

void TWindowModel::AskStop() {
    Ops.Flush();
    const TMessage question{.Kind = TMessageKind::StopQuestion,
                            .Caption = std::string(texts::StopCaption),
                            .Text = std::string(texts::StopQuestion),
                            .Buttons = TBoxButtons::YesNo};
    if (View.Show(question) == TBoxAnswer::Yes)
        Runs.Stop();
}

void TWindowModel::LogNotes(const std::vector<TRunNote>& notes) {
    for (const TRunNote& note : notes) {
        Ops.Log(std::string(texts::NoteTag) + ": " + ShownPath(note.Path) + ": " +
                ShownText(note.Text));
        if (const std::string help = PackNoteHelp(note.Text); !help.empty())
            Ops.Log(std::string(texts::NoteIndent) + help);
    }
}

void TWindowModel::ShowCompletion(const TBatch& batch, const std::string& dest, TRunKind kind) {
    const bool packing = kind == TRunKind::Pack;
    if (kind == TRunKind::Test) {
        // Nothing was written: there is no folder to open.
        View.Show({.Kind = TMessageKind::Done,
                   .Caption = std::string(texts::AppName),
                   .Text = std::string(texts::TestDone),
                   .Detail = batch.Stopped ? std::string(texts::TestStopped)
                                           : std::string(texts::TestWhole) +
                                                 TestedText(batch.Tally, batch.Seconds),
                   .Buttons = TBoxButtons::Ok});
        return;
    }
    // A stopped run says so, and how far it got; a stopped packing wrote nothing.
    std::string detail = !batch.Stopped ? SummaryText(batch.Tally, batch.Seconds)
                         : packing      ? std::string(texts::PackStopped)
                                        : StoppedText(batch.Tally, batch.Progress, batch.Seconds);
    if (!batch.Notes.empty()) {
        std::size_t leftOut = 0;
        for (const TRunNote& note : batch.Notes)
            leftOut += NoteLeavesFileOut(note.Text);
        detail += "\n" + std::string(texts::NotPacked) + RussianNumber(leftOut) + ". " +
                  std::string(texts::NotesInLog);
    }
    const TMessage done{.Kind = TMessageKind::Done,
                        .Caption = std::string(texts::AppName),
                        .Text = std::string(packing ? texts::PackDone : texts::Done),
                        .Detail = detail,
                        .Buttons = TBoxButtons::OkOpenFolder};
    if (View.Show(done) != TBoxAnswer::OpenFolder)
        return;
    // Made absolute as the run resolved it.
    const std::string folder = View.FullPath(dest);
    if (!View.OpenFolder(folder))
        View.Show({.Kind = TMessageKind::OpenFolderFailed,
                   .Caption = std::string(texts::AppName),
                   .Text = std::string(texts::OpenFolderFailed),
                   .Detail = ShownPath(folder),
                   .Icon = TBoxIcon::Warning});
}

void TWindowModel::ShowError(const std::string& text, const std::string& file,
                             const std::string& note, TRunKind kind) {
    // The error's text, and below it the file it concerns; no name can forge a line there.
    std::string detail = file.empty() ? std::string() : ShownPath(file);
    if (!note.empty())
        detail += (detail.empty() ? "" : "\n") + note;
    View.Show({.Kind = TMessageKind::Error,
               .Caption = std::string(texts::AppName),
               .Text = ShownText(text),
               .Detail = detail,
               .Help = kind == TRunKind::Pack   ? PackErrorHelp(text)
                       : kind == TRunKind::Test ? TestErrorHelp(text)
                                                : ErrorHelp(text),
               .Icon = TBoxIcon::Error});
}

} // namespace dorvane
