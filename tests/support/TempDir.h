// TTempDir, a folder for one test, and small file helpers.
#pragma once

#include <cstddef>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dorvane::test {

// A fresh folder for one test, removed with everything in it (read-only parts included) when
// the test ends.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return Root; }
    // A path below the folder; the '/'s of `name` are the system's separator in it.
    std::string operator/(const std::string& name) const;

private:
    std::string Root;
};

// `path` with every '/' made the system's separator, as the program joins and shows paths.
std::string NativePath(std::string path);
// A UTF-8 path as the standard library's file calls take it: its plain strings are in the
// system's code page, which on Windows is not UTF-8.
std::filesystem::path PathOf(const std::string& utf8);
// A path from the standard library, in UTF-8.
std::string Utf8Of(const std::filesystem::path& path);

// Whether anything stands at `path`, a link to nowhere included.
bool Exists(const std::string& path);
bool IsDir(const std::string& path);
// Names in a folder, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& path);
// True when no temporary file of ours (".dorvane-…") is left in `folder`.
bool NoTemporaries(const std::string& folder);
// Makes a file of `size` zero bytes at `path` that takes next to no disk.
void MakeSparseFile(const std::string& path, std::uint64_t size);
// Makes the file at `path` one that nobody may write, as the system tells it.
void MakeReadOnly(const std::string& path);

} // namespace dorvane::test
