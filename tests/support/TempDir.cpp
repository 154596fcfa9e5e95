// Temporary folders' paths and the file helpers every system shares.
#include "tests/support/TempDir.h"

#include "platform/Paths.h"

#include <algorithm>
#include <fstream>

namespace dorvane::test {

namespace fs = std::filesystem;

// Joins, converts and inspects paths for the tests. Paths travel as UTF-8 strings and become
// std::filesystem paths through PathOf just before a library call; names read from disk come back
// through Utf8Of. NoTemporaries builds on ListDir and so reads the folder anew.
std::string TTempDir::operator/(const std::string& name) const {
    return Root + PathDelim + NativePath(name);
}

std::string NativePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', PathDelim);
    return path;
}

fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool IsDir(const std::string& path) {
    // With an error code given, a path that is missing answers false instead of throwing.
    std::error_code ec;
    return fs::is_directory(PathOf(path), ec);
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(PathOf(path)))
        names.push_back(Utf8Of(e.path().filename()));
    // directory_iterator promises no order, so only the sorted list can be compared whole.
    std::sort(names.begin(), names.end());
    return names;
}

void MakeSparseFile(const std::string& path, std::uint64_t size) {
    // resize_file needs an existing file, so an empty one is made and closed first.
    std::ofstream(PathOf(path), std::ios::binary | std::ios::trunc).close();
    fs::resize_file(PathOf(path), size);
}

bool NoTemporaries(const std::string& folder) {
    const std::vector<std::string> names = ListDir(folder);
    return std::none_of(names.begin(), names.end(),
                        [](const std::string& name) { return name.starts_with(".dorvane-"); });
}

} // namespace dorvane::test
