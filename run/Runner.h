// A front end's runs, one at a time: input, states, stop and close requests, and end.
#pragma once

#include "archive/ArchiveListing.h"
#include "archive/PathRules.h"
#include "archive/RunProgress.h"
#include "platform/FileSystem.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dorvane {

class TWindowOps;

// What one run does: unpacks an archive or a single ZL file, and where to, lists an archive's
// catalogue, tests an archive or a ZL file (reads and inflates it all, writes nothing), packs a
// file as a ZL file, or makes a copy of an archive with changed files put back.
struct TRunInput {
    enum class TMode { Archive, SingleFile, List, Test, TestZl, PackZl, Repack };

    TRunInput() = default;
    TRunInput(TMode mode, std::string input, std::string folder = {})
        : Mode(mode), Input(std::move(input)), Folder(std::move(folder)) {}

    TMode Mode = TMode::Archive;
    std::string Input;
    std::string Folder; // the folder unpacked into, or the folder of files a repacking puts back
    std::string Output; // the file a packing run writes
    // An archive run writes only the items these archive paths ('/'-separated, shell wildcards
    // within a component) name or lie below; every item when empty.
    std::vector<std::string> Selection;
    // How those paths are read ('\\' between names too, case ignored, where the front end
    // follows the system's ways with file names).
    TPathRules SelectionRules;
    // An archive run leaves a file that stands at an item's path as it is.
    bool Keep = false;
    // An archive run's folder ends in a name the front end chose (the archive's own), not the
    // user: a link there is refused rather than followed.
    bool OwnFolder = false;
    // How a listing's lines are made.
    TListingForm Listing = TListingForm::Lines;
    // What a test's lines put before each item's path (the archive's name, where a front end
    // tests several).
    std::string Label;
    // Packing: the older ZL form, and the compression level.
    bool Zl01 = false;
    int Level = 9;
    // Repacking: the folder's files the archive does not name are added too.
    bool AddNew = false;
};

// How a run ended.
struct TRunEnd {
    std::optional<std::string> Error; // the text of the error that ended it
    // With an error, the file it concerns: the output or folder named by the error where the
    // run knew it, otherwise the run's input.
    std::string ErrorFile;
    // What the run wrote, and how long it took, from its start to the end of its work.
    TRunTally Tally;
    double Seconds = 0;
    // An archive run's last progress: how far it got when it stopped or failed.
    TRunProgress Progress;
    // The selected paths that matched no item, once the walk went through to its end.
    std::vector<std::string> Unmatched;
    // What a repacking that was written did not take from its folder, or lost.
    std::vector<TRunNote> Notes;
    // The run took a stop request. A single-file run takes none, nor does packing or testing one
    // file: one that finished has done its whole job.
    bool Stopped = false;
    bool CloseRequested = false; // the front end was asked to close during the run
};

enum class TRunState {
    Idle,
    Running,
    Stopping, // a stop was confirmed and the run is still unwinding
};

// One front end's runs, one at a time: which unpacking a run is, the stop request and the
// close request made during it, and how it ended. The logic reports through `ops`; a front end
// whose stop request is this runner's answers TWindowOps::Stopped with Stopped().
class TRunner {
public:
    // What a front end does once the run's work is over and before its end is taken, the run
    // still going: a stop or close request made meanwhile counts for this run. It is handed the
    // end as far as it is known: the error, its file, the tally and the time.
    using TFinish = std::function<void(const TRunEnd& end)>;

    // Every file of a run is reached through `fs`.
    explicit TRunner(TWindowOps& ops, TFileSystem& fs = RealFileSystem());
    TRunner(const TRunner&) = delete;
    TRunner& operator=(const TRunner&) = delete;

    // Runs `input` to its end. Never a run in a run: while one is going (stopping included) it
    // returns nothing and changes nothing.
    std::optional<TRunEnd> Run(const TRunInput& input, const TFinish& finish = {});

    TRunState State() const { return Current; }
    bool Running() const { return Current != TRunState::Idle; }
    // The stop flag the logic reads: true when no run is going or a stop was confirmed.
    bool Stopped() const { return Current != TRunState::Running; }

    // A confirmed stop request: the run ends before its next item. Only a running run takes it.
    void Stop();

    // Asks to close the front end. True when nothing runs and it may close now; during a run
    // the request is kept and reported at the run's end instead.
    bool RequestClose();
    bool CloseRequested() const { return CloseAsked; }

private:
    TWindowOps& Ops;
    TFileSystem& Fs;
    TRunState Current = TRunState::Idle;
    bool CloseAsked = false;
};

} // namespace dorvane
