// The folder whose files repack puts back, resolved below it without following links.
#pragma once

#include "platform/FileSystem.h"
#include "platform/Folder.h"
#include "platform/InputFile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

// The folder whose files are put back into an archive. Names below it are resolved without
// following a symbolic link, as unpacking writes them: a link put there by someone else never
// makes a file from elsewhere part of the archive.
class TSourceFolder {
public:
    // Opens the folder at `path` (a link to it is followed: the user named it).
    TSourceFolder(const std::string& path, TFileSystem& fs);

    const std::string& Path() const { return Root.Path(); }
    // Whose the folder is: its user ID (0 where the system gives none).
    std::uint32_t Owner() const { return OwnerId; }
    // Whether the open file, found in `folder`, is a name of one that may belong elsewhere: it
    // has other names and is not the owner's of the folder, nor of the one it was found in. Run
    // by someone with more rights than they have, packing it would copy what they could link
    // in but not read.
    bool LinkedFromElsewhere(const TFolder& folder, const TInputFile& file) const;
    // The path of `relative` ('/'-separated) below the folder, as shown to the user.
    std::string PathOf(std::string_view relative) const;

    // The folder at `relative`; none when nothing, a file or a link stands in its way.
    std::optional<TFolder> FindFolder(const std::string& relative) const;
    // The plain file `name` in `folder`, if one stands there (a link at the name is no file).
    std::optional<TEntryInfo> FindFile(const TFolder& folder, const std::string& name) const;
    // Opens the plain file `name` in `folder` for reading; `path` names it in errors.
    TInputFile OpenFile(const TFolder& folder, const std::string& name,
                        const std::string& path) const;

    // What the scan finds that was not taken.
    enum class TStray { File, Link, Other, Unreadable };
    // Goes through everything below the folder, in name order, links never followed. Calls
    // `stray` for every plain file that `taken` refuses, every link, everything else that is
    // neither a file nor a folder, and every folder it cannot read (with its error text).
    void Scan(const std::function<bool(const std::string& relative)>& taken,
              const std::function<void(const std::string& relative, TStray kind,
                                       const std::string& error)>& stray) const;

private:
    TFileSystem& Fs;
    TFolder Root;
    std::uint32_t OwnerId = 0;
};

} // namespace dorvane
