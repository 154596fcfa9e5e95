// TFolder: an open folder that names below it are resolved from without following links.
#pragma once

#include "platform/FileSystem.h"

#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

struct TMadeFolder;

// An open folder that names below it are resolved from, component by component, without ever
// following a symbolic link: whatever another user prepares inside the destination, nothing
// is created or replaced outside it. The handle also keeps the folder reached even when its
// path is renamed meanwhile.
class TFolder {
public:
    // Opens `path` itself. Links on the way to it are followed: the user chose it. A failure
    // raises the system's error for `errorPath` (by default the path itself).
    static TFolder Open(const std::string& path, const std::string& errorPath = {},
                        TFileSystem& fs = RealFileSystem());

    // The folder `relative` ('/'-separated, no "..") below this one; none when a symbolic
    // link stands in its way. Other failures raise the system's error for `errorPath`.
    std::optional<TFolder> OpenBelow(std::string_view relative, const std::string& errorPath) const;
    // As OpenBelow, but none also where nothing stands at a name on the way, or a file does:
    // `link` tells whether a symbolic link stood in the way.
    std::optional<TFolder> FindBelow(std::string_view relative, const std::string& errorPath,
                                     bool& link) const;

    // Creates the folder `relative` below this one with every missing parent, and opens it.
    // Failing to create one is not an error here (it shows when a file is written in it); a
    // link on the way is reported, and nothing is created through it.
    TMadeFolder MakeBelow(std::string_view relative) const;

    TSysFile Handle() const { return File.Get(); }
    TFileSystem& Fs() const { return *System; }
    const std::string& Path() const { return FolderPath; }

private:
    TFolder(TFileSystem& fs, TOpenFile file, std::string path)
        : System(&fs), File(std::move(file)), FolderPath(std::move(path)) {}

    // Reaches `relative` (clean) below this folder, following no link: 0 and the folder in
    // `reached`, or the error, with `link` true when a symbolic link stood in the way.
    int Reach(const std::string& relative, TOpenFile& reached, bool& link) const;

    // Walks `relative` (clean) from here one component at a time, following none, and making
    // each first when `make`: 0 with the last folder (this one for an empty `relative`) in
    // `reached`, `made` when this walk created it; or the error, with `link` true when a
    // symbolic link stood in the way.
    int Walk(const std::string& relative, bool make, TOpenFile& reached, bool& link,
             bool& made) const;

    TFileSystem* System;
    TOpenFile File;
    std::string FolderPath;
};

struct TMadeFolder {
    enum class TOutcome { Ready, ThroughLink, Failed } Outcome;
    std::optional<TFolder> Folder; // when Ready
    bool New = false;              // made by this call, so empty unless someone else writes there
};

// `relative` without empty and "." components, so that it resolves below a folder; its names
// are joined by the system's separator, so that it also reads as the rest of a path.
std::string CleanRelative(std::string_view relative);

} // namespace dorvane
