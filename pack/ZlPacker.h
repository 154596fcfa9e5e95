// Packing one file as a ZL file.
#pragma once

#include "pack/Deflater.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string>

namespace dorvane {

class TWindowOps;

namespace PackText {
// A ZL file unpacks into a room of 256 MiB, and an empty one could never be read back.
inline constexpr const char* TooLargeForZl = "Too large for a ZL file: 256 MiB or more";
inline constexpr const char* EmptyForZl = "Nothing to pack: the file is empty";
} // namespace PackText

struct TZlPacking {
    TZlForm Form = TZlForm::Zl02;
    int Level = TDeflater::DefaultLevel;
};

// Packs the file at `filePath` as the ZL file `outPath`, which appears only once it is whole, and
// logs its line (the form's tag and `outPath`). Returns how many bytes were packed. The file
// must hold something and less than 256 MiB; `outPath` may not name it. An error writing the
// output names that file.
std::uint64_t PackZL(TWindowOps& ops, const std::string& filePath, const std::string& outPath,
                     const TZlPacking& how, TFileSystem& fs = RealFileSystem());

} // namespace dorvane
