// The listing of an archive's catalogue: one line per group and item, nothing written.
#pragma once

#include "platform/FileSystem.h"

#include <string>

namespace dorvane {

class TWindowOps;

// Lists the catalogue of the archive at `archivePath` without writing anything: one line per
// group and item below the root, in the order the walk meets them, each a tag and the path
// below the root ('/' between names, groups ending in '/'):
//   "GRP  data/", "FILE data/a.txt", "ZL02 data/b.txt", "SKIP ../x", "KIND data/odd".
// With `longForm` the size ("-" for groups) and the address (eight upper-case hex digits) come
// between the tag and the path. The catalogue is read as the walk reads it, within the same
// limits and with the same errors; a stop ends it before the next item.
void ListArchive(const std::string& archivePath, TWindowOps& ops, bool longForm,
                 TFileSystem& fs = RealFileSystem());

} // namespace dorvane
