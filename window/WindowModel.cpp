// The window's decisions: first state, mode, paths taken in, the unpack button and a run's end.
#include "window/WindowModel.h"

#include "archive/WindowOps.h"
#include "archive/ZlFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/ScopeExit.h"
#include "run/RunTexts.h"
#include "window/WindowTexts.h"

namespace dorvane {

TRunInput RunInputOf(bool archive, const std::string& pkg, const std::string& zl,
                     const std::string& dest) {
    return {archive ? TRunInput::TMode::Archive : TRunInput::TMode::SingleFile, archive ? pkg : zl,
            dest};
}

std::string ShownPath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = PathDelim;
    return ShownText(std::move(path));
}

void TWindowModel::Start() {
    for (TControl control : AllControls)
        if (const auto text = InitialText(control); !text.empty())
            View.SetText(control, text);
    View.SetText(TControl::edtDest, DefaultDest());
    View.SetChecked(TControl::rdbPkg, true);
    SyncModeControls();
}

std::string BelowFolder(std::string folder, std::string_view name) {
    while (!folder.empty() && NameSeparators.find(folder.back()) != std::string_view::npos)
        folder.pop_back();
    return JoinPath(folder, name);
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
    case TControl::btnZL:
        BrowseFile(TControl::edtZL);
        break;
    case TControl::btnDest:
        BrowseDest();
        break;
    case TControl::btnUnPack:
        UnpackClicked();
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
    // Only the chosen radio button is reached by Tab.
    View.SetTabStop(TControl::rdbPkg, !zl);
    View.SetTabStop(TControl::rdbZL, zl);
    // The keyboard never stays on a control that was just disabled.
    View.MoveFocusOffDisabled(zl ? TControl::rdbZL : TControl::rdbPkg);
}

TControl TWindowModel::ModeBox() const {
    return View.Checked(TControl::rdbZL) ? TControl::edtZL : TControl::edtPkg;
}

void TWindowModel::BrowseFile(TControl box) {
    // Opened between items of a run, the dialog would otherwise sit over a stale log.
    Ops.Flush();
    if (const auto chosen = View.ChooseFile())
        View.SetText(box, *chosen);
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

void TWindowModel::RunOnce() {
    // The texts are taken once, now; edits during the run do not change it.
    const TRunInput input = RunInputOf(View.Checked(TControl::rdbPkg), View.Text(TControl::edtPkg),
                                       View.Text(TControl::edtZL), View.Text(TControl::edtDest));
    View.SetText(TControl::btnUnPack, texts::Stop);
    View.ClearRunDisplay();
    View.AcceptDrops(false); // a drop during a run is refused at the door
    // Back at idle however the run's end goes, a failure to show it included.
    const TScopeExit idle([this] {
        View.SetText(TControl::btnUnPack, texts::Unpack);
        View.AcceptDrops(true);
    });

    const auto end = Runs.Run(input, [this, &input](const TRunEnd& soFar) {
        Ops.Flush();
        // A single-file run lets no event through; a close request made meanwhile is seen now.
        View.LetPostedThrough();
        // Still a run while the box is up: a close request made then is kept for its end.
        if (!soFar.Error && !Runs.CloseRequested())
            ShowCompletion(soFar, input.Folder);
        View.SetText(TControl::btnUnPack, texts::Unpack);
    });
    if (!end) // only an idle window starts a run
        return;

    // The error is shown once this handler has been left, the window already back at idle.
    const bool closeAfter = end->CloseRequested;
    if (end->Error) {
        View.Later([this, text = DisplayText(*end->Error), file = end->ErrorFile, closeAfter] {
            ShowError(text, file);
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

void TWindowModel::ShowCompletion(const TRunEnd& end, const std::string& dest) {
    const TMessage done{.Kind = TMessageKind::Done,
                        .Caption = std::string(texts::AppName),
                        .Text = std::string(texts::Done),
                        .Detail = SummaryText(end.Tally, end.Seconds),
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

void TWindowModel::ShowError(const std::string& text, const std::string& file) {
    // The error's text, and below it the file it concerns; no name can forge a line there.
    View.Show({.Kind = TMessageKind::Error,
               .Caption = std::string(texts::AppName),
               .Text = ShownText(text),
               .Detail = file.empty() ? std::string() : ShownPath(file),
               .Icon = TBoxIcon::Error});
}

} // namespace dorvane
