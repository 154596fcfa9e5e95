// Temporary folders, existence and read-only files on a POSIX system.
#include "tests/support/TempDir.h"

#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>

namespace dorvane::test {

namespace fs = std::filesystem;

// Makes a uniquely named folder with mkdtemp, which fills in the X's of the pattern in place, and
// removes the whole tree again at the end.
TTempDir::TTempDir() {
    std::string pattern = (fs::temp_directory_path() / "dorvane-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    Root = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // Each entry gets its owner's rights back before the iterator steps on, so a folder without
    // them can still be entered and emptied.
    for (auto it = fs::recursive_directory_iterator(Root, ec); !ec && it != fs::end(it);
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Root, ec);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void MakeReadOnly(const std::string& path) {
    if (::chmod(path.c_str(), 0444) != 0)
        throw std::runtime_error("cannot make read-only: " + path);
}

} // namespace dorvane::test
