// Folders reached and made name by name below an open folder, never through a link.
#include "platform/Folder.h"

#include "platform/Paths.h"
#include "platform/SystemError.h"

#include <cerrno>

namespace dorvane {

namespace {

// Calls `f` with each piece between separators, empty pieces included, until it returns false. The
// bound is `<=` so that a trailing separator still yields its last empty piece; an empty path
// gives one call with an empty string.
template <class F> void ForEachComponent(std::string_view path, F&& f) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(NameSeparators, start);
        if (end == std::string_view::npos)
            end = path.size();
        if (!f(std::string(path.substr(start, end - start))))
            return;
        start = end + 1;
    }
}

} // namespace

// Drops empty and "." pieces, so a leading separator goes too, but keeps "..": refusing that is
// left to the calls that open the name.
std::string CleanRelative(std::string_view relative) {
    std::string clean;
    ForEachComponent(relative, [&clean](const std::string& part) {
        if (part.empty() || part == ".")
            return true;
        if (!clean.empty())
            clean.push_back(PathDelim);
        clean += part;
        return true;
    });
    return clean;
}

// Only names below the opened folder are checked for links by this class; `path` itself is
// resolved however `OpenFolder` does it.
TFolder TFolder::Open(const std::string& path, const std::string& errorPath, TFileSystem& fs) {
    TSysFile file = NoFile;
    if (const int err = fs.OpenFolder(path, file); err != 0)
        RaiseSystemError(err, errorPath.empty() ? path : errorPath);
    return TFolder(fs, TOpenFile(fs, file), path);
}

// Expects `relative` cleaned and `reached` not yet open, since an open `reached` is taken as the
// folder to start from. On failure `reached` may hold the last folder opened, and folders already
// made stay. `made` speaks of the last name tried only: for a/b with just b new it ends true.
int TFolder::Walk(const std::string& relative, bool make, TOpenFile& reached, bool& link,
                  bool& made) const {
    int err = 0;
    link = false;
    made = false;
    if (relative.empty()) { // the folder itself, under a handle of its own
        TSysFile file = NoFile;
        err = System->Duplicate(Handle(), file);
        if (err == 0)
            reached = TOpenFile(*System, file);
        return err;
    }
    ForEachComponent(relative, [&](const std::string& part) {
        const TSysFile dir = reached.IsOpen() ? reached.Get() : Handle();
        // An existing one is checked just below.
        made = make && System->MakeFolderIn(dir, part) == 0;
        TSysFile file = NoFile;
        // This open decides the outcome: a failed creation is not reported itself, so a folder
        // that already exists passes and a real failure shows as the open's error.
        err = System->OpenFolderIn(dir, part, file);
        if (err != 0) {
            // A link opened as a folder without following fails as "not a folder" or "loop".
            TEntryInfo info;
            // Asked only after a failed open, to tell a link from a plain file; `err` keeps the
            // open's error either way.
            link = (err == ENOTDIR || err == ELOOP) && System->InfoAt(dir, part, info) == 0 &&
                   info.Kind == TEntryInfo::TKind::Link;
            return false;
        }
        reached = TOpenFile(*System, file);
        return true;
    });
    return err;
}

int TFolder::Reach(const std::string& relative, TOpenFile& reached, bool& link) const {
    link = false;
    if (!relative.empty()) {
        TSysFile file = NoFile;
        const int err = System->OpenBeneath(Handle(), relative, file);
        if (err == 0) {
            reached = TOpenFile(*System, file);
            return 0;
        }
        if (err == ELOOP || err == EXDEV) {
            link = true;
            return err;
        }
        // Only ENOSYS leads on to the walk; another error is final. An empty `relative` goes there
        // directly, for a duplicate of this folder's handle.
        if (err != ENOSYS)
            return err;
    }
    // Without the kernel's help: one component at a time, none of them followed.
    bool made = false;
    return Walk(relative, false, reached, link, made);
}

// An empty result means a link stood in the way; a missing folder raises.
std::optional<TFolder> TFolder::OpenBelow(std::string_view relative,
                                          const std::string& errorPath) const {
    const std::string rel = CleanRelative(relative);
    TOpenFile reached;
    bool link = false;
    const int err = Reach(rel, reached, link);
    if (link)
        return std::nullopt;
    if (err != 0)
        RaiseSystemError(err, errorPath);
    return TFolder(*System, std::move(reached),
                   rel.empty() ? FolderPath : JoinPath(FolderPath, rel));
}

std::optional<TFolder> TFolder::FindBelow(std::string_view relative, const std::string& errorPath,
                                          bool& link) const {
    const std::string rel = CleanRelative(relative);
    TOpenFile reached;
    const int err = Reach(rel, reached, link);
    if (link)
        return std::nullopt;
    // Absent, or a non-folder in the way: empty as for a link, but with `link` false.
    if (err == ENOENT || err == ENOTDIR)
        return std::nullopt;
    if (err != 0)
        RaiseSystemError(err, errorPath);
    return TFolder(*System, std::move(reached),
                   rel.empty() ? FolderPath : JoinPath(FolderPath, rel));
}

// A failed walk is told by the outcome, without its error code.
TMadeFolder TFolder::MakeBelow(std::string_view relative) const {
    const std::string rel = CleanRelative(relative);
    TOpenFile reached;
    bool link = false, made = false;
    if (Walk(rel, true, reached, link, made) != 0)
        return {link ? TMadeFolder::TOutcome::ThroughLink : TMadeFolder::TOutcome::Failed,
                std::nullopt};
    return {
        TMadeFolder::TOutcome::Ready,
        TFolder(*System, std::move(reached), rel.empty() ? FolderPath : JoinPath(FolderPath, rel)),
        made};
}

} // namespace dorvane
