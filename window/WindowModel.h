// The window's decisions, free of any toolkit: its first state, the mode's controls, the paths it
// takes in, how its boxes become a run, the unpack button's states and how a run's end is shown.
#pragma once

#include "run/BufferedOps.h"
#include "run/Runner.h"
#include "window/WindowView.h"

#include <string>
#include <vector>

namespace dorvane {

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
    // The program's arguments, FILE [DEST]: FILE taken as a drop, DEST as the destination.
    void TakeArguments(const std::vector<std::string>& arguments);
    // Whether the window takes a drop now: never during a run.
    bool TakesDrops() const { return !Runs.Running(); }

    // Asks to close the window. True when it may close now; during a run the request is kept
    // and the window closes at the run's end.
    bool RequestClose() { return Runs.RequestClose(); }

    // What the unpack button does: start a run, confirm a stop, or nothing while one unwinds.
    void UnpackClicked();

private:
    void BrowseFile(TControl box);
    void BrowseDest();
    void RunOnce();
    void AskStop();
    // `dest` is the destination as the run took it.
    void ShowCompletion(const TRunEnd& end, const std::string& dest);
    void ShowError(const std::string& text, const std::string& file);
    std::string DefaultDest() const;

    TWindowView& View;
    TRunner& Runs;
    TBufferedOps& Ops;
};

// How the window's boxes become a run's input: the archive or the ZL file, as the mode says,
// into the destination.
TRunInput RunInputOf(bool archive, const std::string& pkg, const std::string& zl,
                     const std::string& dest);

// `name` below `folder`, with one separator between them however `folder` ends.
std::string BelowFolder(std::string folder, std::string_view name);

// A path as a box shows it: with the system's separators, and no control character of it
// reaching the screen.
std::string ShownPath(std::string path);

} // namespace dorvane
