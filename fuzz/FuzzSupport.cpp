// What the fuzz targets share: scratch folders, writing the input, the nothing-outside check.
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace dorvane::fuzz {

namespace fs = std::filesystem;

// Gives each run its own temporary folder, fills files in it and aborts the process when a folder
// holds an unexpected name, which the fuzzer sees as a crash.
TScratch::TScratch() {
    std::string pattern = (fs::temp_directory_path() / "dorvane-fuzz-XXXXXX").string();
    // Replaces the six X characters in place, hence the writable string.
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    Root = pattern;
}

TScratch::~TScratch() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(Root, ec);
}

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    // The temporary stream closes at the end of this statement, before the file is read.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void ExpectOnly(const std::string& folder, std::initializer_list<const char*> names) {
    std::set<std::string> allowed(names.begin(), names.end());
    std::set<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        found.insert(e.path().filename().string());
    // Needs sorted ranges, which the sets provide. Absent names pass: finding only "a" satisfies
    // {"in.pkg", "a"}.
    if (!std::includes(allowed.begin(), allowed.end(), found.begin(), found.end())) {
        std::fprintf(stderr, "unexpected entries in %s:", folder.c_str());
        for (const auto& f : found)
            std::fprintf(stderr, " '%s'", f.c_str());
        std::fprintf(stderr, "\n");
        std::abort();
    }
}

} // namespace dorvane::fuzz
