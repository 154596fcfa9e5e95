#include "platform/Folders.h"

#include "platform/Paths.h"
#include "platform/RunError.h"

#include <cerrno>
#include <sys/stat.h>

namespace dorvane {

static void MakeFolder(const std::string& dir, int depth) {
    if (dir.empty() || depth > 4096)
        return;
    if (::mkdir(dir.c_str(), 0777) == 0 || errno != ENOENT)
        return;
    std::string parent = ParentPart(dir);
    if (parent.empty() || parent == dir)
        return;
    MakeFolder(parent, depth + 1);
    ::mkdir(dir.c_str(), 0777);
}

void ForceDirectories(const std::string& dir) {
    if (dir.empty())
        throw RunError(ErrorText::CannotCreateDir);
    std::string path = dir;
    if (path.back() == PathDelim)
        path.pop_back();
#ifdef _WIN32
    if (path.size() < 3) // "C:" and the like: a drive root always exists
        return;
#else
    if (path.empty()) // the root folder
        return;
#endif
    MakeFolder(path, 0);
}

} // namespace dorvane
