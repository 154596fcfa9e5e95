#pragma once

#include "archive/RunProgress.h"

#include <cstdint>

namespace dorvane {

class TInputFile;
class TWindowOps;

// The count lets the front end's events through between groups once it has read this many
// records since it last did: often enough for a long catalogue, never for a short one.
inline constexpr std::uint32_t CountPumpRecords = 4096;

// Counts the file items the walk of the archive in `in`, from the root group at `root`, will
// reach, and their sizes, reading the catalogue as the walk does and within the same limits.
// Returns the progress the walk starts from: not counted when the catalogue cannot be read
// whole or a stop was asked meanwhile (the walk then meets whatever stopped the count itself).
// Reports nothing and raises none of the archive's errors.
TRunProgress CountFiles(TInputFile& in, TWindowOps& ops, std::uint32_t root);

} // namespace dorvane
