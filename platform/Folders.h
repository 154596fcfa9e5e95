// Making a folder with its missing parents, by path.
#pragma once

#include "platform/FileSystem.h"

#include <string>

namespace dorvane {

// Creates `dir` with every missing parent. An empty path raises "Unable to create directory";
// a folder that cannot be created is not reported here: the failure shows when the first file
// in it is written.
void ForceDirectories(const std::string& dir, TFileSystem& fs = RealFileSystem());
// Creates the folder the file at `path` is to be written in, with its missing parents, as
// ForceDirectories does; nothing for a path in the current folder.
void ForceFileFolder(const std::string& path, TFileSystem& fs = RealFileSystem());

} // namespace dorvane
