// The archive run: the walk of a PKG archive's catalogue that unpacks it below a folder.
#pragma once

#include "archive/Catalogue.h"
#include "archive/FileCount.h"
#include "archive/ItemProgress.h"
#include "archive/PathSelection.h"
#include "archive/RunProgress.h"
#include "platform/Folder.h"
#include "platform/InputFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dorvane {

class TWindowOps;
class TChunkMemory;
class TJobRunner;
class TWriteBehind;
class TInputFile;
struct TGroupRecord;

// What an archive run writes, beyond the defaults of every item and replacing what stands at
// an item's path.
struct TUnpackChoice {
    // Only the items these archive paths select ('/' between names, shell patterns within a
    // name), or every item when empty.
    std::vector<std::string> Selection;
    // Whatever stands at an item's path already (a file, a folder, a link) is left as it is.
    bool Keep = false;
    // How the paths are read: as archive paths, or by the system's ways with file names.
    TPathRules SelectionRules{};
    // The destination's last name was chosen by the program, not by the user (a folder of the
    // archive's own name below the one given): a link that stands there is not followed, so
    // that whoever can write in the folder given cannot send the files elsewhere.
    bool OwnFolder = false;
};

// One archive run at a time: owns the catalogue and the input file of the run, walks the group
// tree depth first and writes every item under the destination folder.
class TPkgUnpacker {
public:
    // Every file of the run is reached through `fs`.
    explicit TPkgUnpacker(TWindowOps& ops, TFileSystem& fs = RealFileSystem());
    ~TPkgUnpacker();

    // The whole run: counts the files the walk will reach, then walks, reporting the run's
    // progress after every file item and, every TItemProgress::Step bytes, inside a large one
    // (letting the front end's events through there too). Returns when the walk ends, finished or
    // stopped; raises the run's error otherwise, and "Incomplete files: N" after a walk that wrote
    // damaged or cut-short items. An error writing an item names its file; one making the
    // destination names that folder. The groups on the way to selected items are made as their
    // items need them, and no other.
    void UnpackPkg(const std::string& archivePath, const std::string& destDir,
                   const TUnpackChoice& choice = {});

    const TCatalogue& Catalogue() const { return Cat; }
    // What the last run wrote, also when it stopped or failed.
    const TRunTally& Tally() const { return State.Written; }
    // The last progress the last run reported, also when it stopped or failed.
    TRunProgress Progress() const;
    // The selected paths the last run met nothing for, in the order given, once its walk went
    // through to its end (finished, or with files left incomplete); none otherwise.
    std::vector<std::string> Unmatched() const;

private:
    // The folder of a group being walked: open from when it is made (or its first file is
    // written), and whether this run made it.
    struct TGroupFolder {
        std::optional<TFolder> Folder;
        bool MadeByRun = false;
    };

    class TGroupWalk;

    void WalkGroup(std::uint32_t position, const TSelectionPlace& place, TGroupFolder& folder);
    // `place`: the item's own place in the selection, for a group.
    void ExtractItem(const TGroupRecord& record, TGroupFolder& group, TPathFit fit,
                     const TSelectionPlace& place);
    // A record whose name would lead outside the destination: logged as passed over.
    void PassOverRefused(const TGroupRecord& record, TPathFit fit);
    // Makes the folder of the group `record` leads to, logs its line and walks it.
    void EnterGroup(const TGroupRecord& record, const TGroupFolder& parent, TPathFit fit,
                    const TSelectionPlace& place);
    // Whether the walk enters the group on the way it has reached, as the count found it; when
    // not, the groups below it that the count met are stepped over.
    bool EntersWayGroup();
    // Ends the run, before anything is written, when what it will write cannot fit on the
    // destination's disk; the archive's root group is at `root`.
    void CheckRoom(std::uint32_t root);
    // Under Keep, whether something stands at `leaf` in `folder`: its line is then logged and
    // the item is done.
    bool KeepsExisting(const TItemRec& item, const TFolder& folder, const std::string& leaf);
    void ExtractFile(const TItemRec& item, TGroupFolder& group);
    const TFolder& RootFolder();
    // Makes the destination where it is missing, its own folder never through a link.
    void MakeDestination();
    // Makes the folder of the group `item` of `parent`, the group at hand; false when a link
    // stands in its way.
    bool MakeGroupFolder(const TItemRec& item, const TGroupFolder& parent, TGroupFolder& made);
    void PassOver(const TItemRec& item);
    // One more file item handled, written or passed over: reported as the run's progress.
    void Advance(const TItemRec& item);
    // The item at hand has `bytes` written so far: reported as the run's progress.
    void AdvanceInItem(std::uint64_t bytes);

    // Whether `item` is a small stored file of the group at hand, written ahead of its naming.
    bool GoesBehind(const TItemRec& item, TGroupFolder& group);
    // Whether an item after the one at hand, of the group at `place`, may be started ahead.
    bool StartsAhead(const TItemRec& item, TGroupFolder& group, const TSelectionPlace& place);
    // Reads the data of item `index` and starts writing it as `path`; what reading raises is
    // raised when it is named.
    void StartBehind(const TItemRec& item, std::uint32_t index, const std::string& path,
                     const TGroupFolder& group);
    void CommitBehind(const TItemRec& item);

    // What one run keeps, made afresh when a run starts. What the last run wrote and whether its
    // walk went through stay until the next one, for Tally and Unmatched.
    struct TRunState {
        // The path of the group or item at hand, as logged, and the folder of the group at hand
        // below the destination: each grows by a name as the walk descends and shrinks back, so
        // that a deep tree costs one path's memory, not one per level.
        std::string Path;
        std::string Relative;
        std::string Dest;
        bool OwnFolder = false;
        std::optional<TFolder> Root; // the destination, opened at its first use
        std::unique_ptr<TInputFile> InFile;
        TFileIdentity Input; // no item may replace it
        unsigned Incomplete = 0;
        TRunTally Written;
        TRunProgress Progress;    // after the files done
        std::uint64_t InItem = 0; // the item at hand's bytes reported so far
        unsigned Depth = 0;       // how many levels below the root the group being walked lies
        TPathSelection Selection;
        bool Keep = false;
        std::vector<TWayGroup> Way; // the groups on the way, as the count found them
        std::size_t WayAt = 0;      // the next one the walk meets
        bool WentThrough = false;   // the walk went through to its end
    };

    TWindowOps& Ops;
    TFileSystem& Fs;
    const TRunShare Share; // the items' bytes written so far, to AdvanceInItem
    // Emptied when a run starts; its name decoder is kept from run to run.
    TCatalogue Cat;
    TRunState State;
    // Made at the first compressed item, and kept for the next runs.
    std::unique_ptr<TJobRunner> Runner;
    std::unique_ptr<TChunkMemory> ChunkMemory;
    std::unique_ptr<TWriteBehind> Behind; // made at the first small stored file
    // How many levels of groups below the root keep their folders open while walked.
    static constexpr unsigned HeldFolderLevels = 16;
};

} // namespace dorvane
