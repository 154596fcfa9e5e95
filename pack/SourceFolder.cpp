// Finding files below the source folder without following links, and listing what nothing took.
#include "pack/SourceFolder.h"

#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace dorvane {

// The owner is asked of the open handle, not of the path, so it is that of the very folder the
// later lookups start from.
TSourceFolder::TSourceFolder(const std::string& path, TFileSystem& fs)
    : Fs(fs), Root(TFolder::Open(path, path, fs)) {
    TEntryInfo info;
    if (const int err = Fs.Info(Root.Handle(), info); err != 0)
        RaiseSystemError(err, path);
    OwnerId = info.Owner;
}

bool TSourceFolder::LinkedFromElsewhere(const TFolder& folder, const TInputFile& file) const {
    TEntryInfo info, within;
    // Named by the caller.
    if (const int err = Fs.Info(file.File(), info); err != 0)
        RaiseSystemError(err, {});
    if (const int err = Fs.Info(folder.Handle(), within); err != 0)
        RaiseSystemError(err, {});
    // A file with one name passes whoever owns it. With two names, a file of user 1000 in a
    // subfolder of user 1001 is reported even when 1000 owns the root, since both owners must
    // match.
    return info.Links > 1 && (info.Owner != OwnerId || info.Owner != within.Owner);
}

// An empty `relative` stands for the root itself, which is how Scan names its starting point.
std::string TSourceFolder::PathOf(std::string_view relative) const {
    return relative.empty() ? Root.Path() : JoinPath(Root.Path(), relative);
}

std::optional<TFolder> TSourceFolder::FindFolder(const std::string& relative) const {
    bool link = false;
    // The folder's own errors name where they happened, not the archive the run reads.
    const std::string path = PathOf(relative);
    // FindBelow reports through `link` too, but that answer is dropped here: the caller learns
    // only whether there is a folder.
    return NamingFile(path, [&] { return Root.FindBelow(relative, path, link); });
}

std::optional<TEntryInfo> TSourceFolder::FindFile(const TFolder& folder,
                                                  const std::string& name) const {
    TEntryInfo info;
    const int err = Fs.InfoAt(folder.Handle(), name, info);
    // A missing name is an answer, not a failure. Other errors, such as a denied access, are
    // raised with the full path, so they are not taken for a missing file.
    if (err == ENOENT || err == ENOTDIR)
        return std::nullopt;
    if (err != 0) {
        const std::string path = JoinPath(folder.Path(), name);
        throw RunError(SystemErrorText(err, path), path);
    }
    // A folder, link or device at the name gives the same answer as no entry at all.
    if (info.Kind != TEntryInfo::TKind::File)
        return std::nullopt;
    return info;
}

TInputFile TSourceFolder::OpenFile(const TFolder& folder, const std::string& name,
                                   const std::string& path) const {
    TSysFile file = NoFile;
    // The name is looked up in the folder's open handle; `path` only names the file in errors and
    // in the TInputFile.
    if (const int err = Fs.OpenFileIn(folder.Handle(), name, file); err != 0)
        RaiseSystemError(err, path);
    return TInputFile(TOpenFile(Fs, file), path, Fs);
}

void TSourceFolder::Scan(const std::function<bool(const std::string& relative)>& taken,
                         const std::function<void(const std::string& relative, TStray kind,
                                                  const std::string& error)>& stray) const {
    // Folder by folder from a list rather than by recursion, each opened from the top, so that
    // a deep tree costs neither stack nor handles.
    std::vector<std::string> pending{""};
    // The list is used as a stack. With subfolders a and c in the root it holds c, a; a is taken,
    // its own a/d goes on top, and the order becomes a, a/d, c.
    while (!pending.empty()) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        const std::string shown = PathOf(relative);
        std::vector<std::string> names;
        std::optional<TFolder> folder;
        try {
            // A folder that cannot be opened is reported and the scan goes on with the rest. Only
            // RunError is caught; anything else ends the scan.
            folder = FindFolder(relative);
        } catch (const RunError& e) {
            stray(relative, TStray::Unreadable, e.what());
            continue;
        }
        if (!folder) // gone meanwhile
            continue;
        if (const int err = Fs.ListFolder(folder->Handle(), names); err != 0) {
            stray(relative, TStray::Unreadable, SystemErrorText(err, shown));
            continue;
        }
        // Sorted so that the reports do not depend on the order in which the system lists names.
        std::sort(names.begin(), names.end());
        // Subfolders wait until the whole list is gone through: with a folder a and a file b, b is
        // reported before a/x.
        std::vector<std::string> below;
        for (const std::string& name : names) {
            // Paths at the top get no leading delimiter, so `taken` is asked about "b" or "a/x",
            // never "/b".
            const std::string path = relative.empty() ? name : relative + PathDelim + name;
            TEntryInfo info;
            if (Fs.InfoAt(folder->Handle(), name, info) != 0)
                continue; // gone meanwhile
            switch (info.Kind) {
            case TEntryInfo::TKind::Folder:
                below.push_back(path);
                break;
            case TEntryInfo::TKind::File:
                if (!taken(path))
                    stray(path, TStray::File, {});
                break;
            case TEntryInfo::TKind::Link:
                stray(path, TStray::Link, {});
                break;
            default:
                stray(path, TStray::Other, {});
                break;
            }
        }
        // Taken from the back: reversed, the first folder is gone through first.
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
}

} // namespace dorvane
