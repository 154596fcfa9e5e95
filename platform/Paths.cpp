// Joining and taking apart paths and archive names, the same on every system.
#include "platform/Paths.h"

namespace dorvane {

std::string JoinPath(std::string_view parent, std::string_view name) {
    std::string path;
    path.reserve(parent.size() + 1 + name.size());
    path.append(parent);
    path.push_back(PathDelim);
    path.append(name);
    return path;
}

std::size_t LastNameSeparator(std::string_view name) {
    return name.find_last_of(NameSeparators);
}

std::size_t PathChars(std::string_view path) {
    std::size_t count = 0;
    for (unsigned char c : path)
        if ((c & 0xC0) != 0x80) // continuation bytes belong to the character before them
            ++count;
    return count;
}

bool HasDotDotComponent(std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

std::string FileNamePart(std::string_view path) {
    std::size_t at = LastSeparator(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string ParentPart(std::string_view path) {
    std::size_t at = LastSeparator(path);
    return std::string(at == std::string_view::npos ? std::string_view() : path.substr(0, at));
}

std::string ContainingFolder(std::string_view path) {
    if (path.empty())
        return {};
    const std::size_t at = LastSeparator(path);
    if (at == std::string_view::npos)
        return ".";
    // A root keeps its separator ("/", "C:\"), and a drive's ':' stays with it ("C:" for
    // "C:name"): without them "C:" would be the drive's current folder, "" no folder at all.
    if (path[at] == ':' || IsRootOnly(path.substr(0, at)))
        return std::string(path.substr(0, at + 1));
    return std::string(path.substr(0, at));
}

std::string BelowFolder(std::string folder, std::string_view name) {
    while (!folder.empty() && NameSeparators.find(folder.back()) != std::string_view::npos)
        folder.pop_back();
    return JoinPath(folder, name);
}

std::string OwnFolderName(std::string_view archivePath) {
    const std::size_t slash = archivePath.find_last_of(NameSeparators);
    std::string_view name =
        slash == std::string_view::npos ? archivePath : archivePath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A name of dots before its extension ("..pkg", "...pkg") keeps it too: "." and ".." would
    // put the archive's files in the destination itself or above it.
    if (dot != std::string_view::npos && name.find_first_not_of('.') < dot)
        name = name.substr(0, dot);
    return std::string(name);
}

} // namespace dorvane
