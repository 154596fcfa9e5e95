// Testing an archive or a ZL file: everything read and inflated, nothing written.
#pragma once

#include "archive/RunProgress.h"
#include "platform/FileSystem.h"

#include <cstdint>

#include <string>

namespace dorvane {

class TWindowOps;

// Reads and inflates every file of the archive at `archivePath` as unpacking would, on every
// core, and writes nothing. Logs "BAD" + AddrSuffix(address) + ": " + `label` + the item's path
// for each damaged one (one unpacking would log "BAD" for, or one it could not read at all), in
// the walk's order, and then ends with "Incomplete files: N" when there was any. The
// catalogue's own errors end it as they end a listing, after the lines before them. `tested`
// counts the files read and the bytes their records give, however it ends.
void TestArchive(const std::string& archivePath, TWindowOps& ops, TRunTally& tested,
                 const std::string& label = {}, TFileSystem& fs = RealFileSystem());

// Reads and inflates the ZL file at `path` as unpacking would, and writes nothing. When nothing
// could be unpacked from it, logs "BAD" + AddrSuffix(4) + ": " + `path` and ends with the error
// unpacking gives ("Not a ZL file" or "Damaged compressed data"). Errors reading it end it as
// they end unpacking. Returns the bytes it unpacks to.
std::uint32_t TestZl(const std::string& path, TWindowOps& ops, TFileSystem& fs = RealFileSystem());

} // namespace dorvane
