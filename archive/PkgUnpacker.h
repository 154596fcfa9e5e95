#pragma once

#include "archive/Catalogue.h"
#include "platform/Folder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace dorvane {

class TWindowOps;
class TInflateHelper;
class TInputFile;

// One archive run at a time: owns the catalogue and the input file of the run, walks the group
// tree depth first and writes every item under the destination folder.
class TPkgUnpacker {
public:
    explicit TPkgUnpacker(TWindowOps& ops);
    ~TPkgUnpacker();

    // The whole run. Returns when the walk ends, finished or stopped; raises the run's error
    // otherwise, and "Incomplete files: N" after a walk that wrote damaged or cut-short items.
    void UnpackPkg(const std::string& archivePath, const std::string& destDir);

    const TCatalogue& Catalogue() const { return Cat; }

private:
    // A group's folder: its path as logged, its place below the destination, and its handle,
    // opened when the first file is written in it.
    struct TGroupPlace {
        std::string Dir;
        std::string Relative;
        std::optional<TFolder> Folder;
    };

    void WalkGroup(std::uint32_t position, const std::string& dir, const std::string& relative);
    void ExtractItem(const TItemRec& item, const std::string& path, TGroupPlace& group);
    void ExtractFile(const TItemRec& item, const std::string& path, TGroupPlace& group);
    const TFolder* RootFolder(const std::string& errorPath, bool raise);
    void PassOver(const TItemRec& item, const std::string& path);

    TWindowOps& Ops;
    TCatalogue Cat;
    std::string Dest;
    std::optional<TFolder> Root; // the destination, opened at its first use
    std::unique_ptr<TInputFile> InFile;
    std::unique_ptr<TInflateHelper> Helper; // made at the first compressed item
    unsigned Incomplete = 0;
};

} // namespace dorvane
