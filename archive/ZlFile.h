// Unpacking a single ZL file, and telling one by its signature.
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <string>

namespace dorvane {

class TInputFile;
class TWindowOps;

// The most bytes a single ZL file may unpack to.
inline constexpr std::uint32_t ZLOutMax = 268435456;
// The most bytes of a ZL file read: enough for ZLOutMax bytes written as 9-bit literals (the
// longest code a byte takes in a block of fixed codes, which no encoder goes past for data it
// cannot compress), with room for headers. What a longer file holds past it is never needed.
inline constexpr std::uint32_t ZLInMax = ZLOutMax + ZLOutMax / 8 + 65536;

// Whether the file starts with a ZL file's signature. One that cannot be read is taken for an
// archive: a run then says what is wrong with it.
bool StartsAsZl(const std::string& path, TFileSystem& fs = RealFileSystem());

// One single-file run: unpacks the ZL file `zlPath` into `destDir` under its own name and logs
// its "ZL: " line. Returns how many bytes the output file holds. Raises the run's error, also
// "Not a ZL file" and "Damaged compressed data" (after the line) when nothing could be
// unpacked; an error opening, writing or naming the output names that file.
std::uint64_t UnpackZL(TWindowOps& ops, const std::string& zlPath, const std::string& destDir,
                       TFileSystem& fs = RealFileSystem());

// Inflates the ZL file open in `in` in memory as unpacking it would, and writes nothing. Returns
// how many bytes it unpacks to; raises "Not a ZL file" and "Damaged compressed data" as
// unpacking does, and the errors reading it.
std::uint32_t InflateZlFile(TInputFile& in);

// The work on the open file; the output is reached through the same file system.
std::uint64_t UnpackZLStream(TWindowOps& ops, TInputFile& in, const std::string& dir,
                             const std::string& name);

} // namespace dorvane
