#include "platform/Folder.h"

#include "platform/Paths.h"
#include "platform/SystemError.h"

#include <cerrno>

namespace dorvane {

namespace {

template <class F> void ForEachComponent(std::string_view path, F&& f) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (!f(std::string(path.substr(start, end - start))))
            return;
        start = end + 1;
    }
}

} // namespace

std::string CleanRelative(std::string_view relative) {
    std::string clean;
    ForEachComponent(relative, [&clean](const std::string& part) {
        if (part.empty() || part == ".")
            return true;
        if (!clean.empty())
            clean.push_back('/');
        clean += part;
        return true;
    });
    return clean;
}

TFolder TFolder::Open(const std::string& path, const std::string& errorPath, TFileSystem& fs) {
    TSysFile file = NoFile;
    if (const int err = fs.OpenFolder(path, file); err != 0)
        RaiseSystemError(err, errorPath.empty() ? path : errorPath);
    return TFolder(fs, file, path);
}

int TFolder::OpenComponent(TSysFile dir, const std::string& name, TOpenFile& folder,
                           bool& link) const {
    TSysFile file = NoFile;
    const int err = System->OpenFolderIn(dir, name, file);
    if (err == 0) {
        folder = TOpenFile(*System, file);
        return 0;
    }
    // A link opened as a folder without following fails as "not a folder" or "loop".
    TEntryInfo info;
    link = (err == ENOTDIR || err == ELOOP) && System->InfoAt(dir, name, info) == 0 &&
           info.Kind == TEntryInfo::TKind::Link;
    return err;
}

std::optional<TFolder> TFolder::OpenBelow(std::string_view relative,
                                          const std::string& errorPath) const {
    const std::string rel = CleanRelative(relative);
    TSysFile file = NoFile;
    if (rel.empty()) {
        if (const int err = System->Duplicate(Handle(), file); err != 0)
            RaiseSystemError(err, errorPath);
        return TFolder(*System, file, FolderPath);
    }
    const std::string path = JoinPath(FolderPath, rel);

    int err = System->OpenBeneath(Handle(), rel, file);
    if (err == 0)
        return TFolder(*System, file, path);
    if (err == ELOOP || err == EXDEV)
        return std::nullopt;
    if (err != ENOSYS)
        RaiseSystemError(err, errorPath);

    // Without the kernel's help: one component at a time, none of them followed.
    if ((err = System->Duplicate(Handle(), file)) != 0)
        RaiseSystemError(err, errorPath);
    TOpenFile current(*System, file);
    bool link = false;
    ForEachComponent(rel, [&](const std::string& part) {
        TOpenFile next;
        err = OpenComponent(current.Get(), part, next, link);
        if (err != 0)
            return false;
        current = std::move(next);
        return true;
    });
    if (link)
        return std::nullopt;
    if (err != 0)
        RaiseSystemError(err, errorPath);
    TFolder below(*System, NoFile, path);
    below.File = std::move(current);
    return below;
}

TFolder::TMade TFolder::MakeBelow(std::string_view relative) const {
    const std::string rel = CleanRelative(relative);
    TMade made = TMade::Ready;
    TOpenFile current;
    ForEachComponent(rel, [&](const std::string& part) {
        if (part.empty())
            return false; // the folder itself
        const TSysFile dir = current.IsOpen() ? current.Get() : Handle();
        System->MakeFolderIn(dir, part); // an existing one is checked just below
        bool link = false;
        TOpenFile next;
        if (OpenComponent(dir, part, next, link) != 0) {
            made = link ? TMade::ThroughLink : TMade::Failed;
            return false;
        }
        current = std::move(next);
        return true;
    });
    return made;
}

} // namespace dorvane
