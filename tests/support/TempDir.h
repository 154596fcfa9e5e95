#pragma once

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
    std::string operator/(const std::string& name) const { return Root + "/" + name; }

private:
    std::string Root;
};

bool Exists(const std::string& path);
bool IsDir(const std::string& path);
// Names in a folder, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& path);

} // namespace dorvane::test
