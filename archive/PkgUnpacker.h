#pragma once

#include "archive/Catalogue.h"
#include "archive/RunProgress.h"
#include "platform/Folder.h"
#include "platform/InputFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace dorvane {

class TWindowOps;
class TChunkMemory;
class TInflateHelper;
class TWriteBehind;
class TInputFile;

// One archive run at a time: owns the catalogue and the input file of the run, walks the group
// tree depth first and writes every item under the destination folder.
class TPkgUnpacker {
public:
    // Every file of the run is reached through `fs`.
    explicit TPkgUnpacker(TWindowOps& ops, TFileSystem& fs = RealFileSystem());
    ~TPkgUnpacker();

    // The whole run: counts the files the walk will reach, then walks, reporting the run's
    // progress after every file item. Returns when the walk ends, finished or stopped; raises
    // the run's error otherwise, and "Incomplete files: N" after a walk that wrote damaged or
    // cut-short items. An error writing an item names its file; one making the destination
    // names that folder.
    void UnpackPkg(const std::string& archivePath, const std::string& destDir);

    const TCatalogue& Catalogue() const { return Cat; }
    // What the last run wrote, also when it stopped or failed.
    const TRunTally& Tally() const { return Written; }

private:
    // The folder of a group being walked: open from when it is made (or its first file is
    // written), and whether this run made it.
    struct TGroupFolder {
        std::optional<TFolder> Folder;
        bool New = false;
    };

    void WalkGroup(std::uint32_t position, TGroupFolder& folder);
    void ExtractItem(const TItemRec& item, TGroupFolder& group);
    void ExtractFile(const TItemRec& item, TGroupFolder& group);
    const TFolder& RootFolder();
    // Makes the folder of the group `item` of `parent`, the group at hand; false when a link
    // stands in its way.
    bool MakeGroupFolder(const TItemRec& item, const TGroupFolder& parent, TGroupFolder& made);
    void PassOver(const TItemRec& item);
    // One more file item handled, written or passed over: reported as the run's progress.
    void Advance(const TItemRec& item);

    // Whether `item` is a small stored file of the group at hand, written ahead of its naming.
    bool GoesBehind(const TItemRec& item, TGroupFolder& group);
    // Reads the data of item `index` and starts writing it as `path`; what reading raises is
    // raised when it is named.
    void StartBehind(const TItemRec& item, std::uint32_t index, const std::string& path,
                     const TGroupFolder& group);
    void CommitBehind(const TItemRec& item);

    TWindowOps& Ops;
    TFileSystem& Fs;
    TCatalogue Cat;
    // The path of the group or item at hand, as logged, and the folder of the group at hand
    // below the destination: each grows by a name as the walk descends and shrinks back, so
    // that a deep tree costs one path's memory, not one per level.
    std::string Path;
    std::string Relative;
    std::string Dest;
    std::optional<TFolder> Root; // the destination, opened at its first use
    std::unique_ptr<TInputFile> InFile;
    TFileIdentity Input; // no item may replace it
    // Made at the first compressed item.
    std::unique_ptr<TInflateHelper> Helper;
    std::unique_ptr<TChunkMemory> ChunkMemory;
    std::unique_ptr<TWriteBehind> Behind; // made at the first small stored file
    unsigned Incomplete = 0;
    TRunTally Written;
    TRunProgress Progress;
    unsigned Depth = 0; // how many levels below the root the group being walked lies
    // How many levels of groups below the root keep their folders open while walked.
    static constexpr unsigned HeldFolderLevels = 16;
};

} // namespace dorvane
