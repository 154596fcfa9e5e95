// Making a folder with its missing parents, by path.
#include "platform/Folders.h"

#include "platform/Paths.h"
#include "platform/RunError.h"

#include <cerrno>

namespace dorvane {

static void MakeFolder(const std::string& dir, int depth, TFileSystem& fs) {
    if (dir.empty() || depth > 4096)
        return;
    // Only ENOENT, a missing parent, sends the walk upwards; success or any other error ends it
    // here. With only "a" present, "a/b/c" fails, "a/b" is made, then "a/b/c" is tried again.
    if (const int err = fs.MakeFolder(dir); err == 0 || err != ENOENT)
        return;
    std::string parent = ParentPart(dir);
    if (parent.empty() || parent == dir)
        return;
    MakeFolder(parent, depth + 1, fs);
    fs.MakeFolder(dir);
}

void ForceDirectories(const std::string& dir, TFileSystem& fs) {
    if (dir.empty())
        throw RunError(ErrorText::CannotCreateDir);
    std::string path = dir;
    // A lone separator becomes empty here, and nothing is made or raised for it.
    if (path.back() == PathDelim)
        path.pop_back();
    if (IsRootOnly(path))
        return;
    MakeFolder(path, 0, fs);
}

void ForceFileFolder(const std::string& path, TFileSystem& fs) {
    const std::string folder = ContainingFolder(path);
    if (folder != ".")
        ForceDirectories(folder, fs);
}

} // namespace dorvane
