// The count ahead of the walk: the files, bytes and groups on the way that it will meet.
#pragma once

#include "archive/RunProgress.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dorvane {

class TInputFile;
class TWindowOps;
class TPathSelection;
struct TItemRec;

// The count lets the front end's events through between groups once it has read this many
// records since it last did: often enough for a long catalogue, never for a short one.
inline constexpr std::uint32_t CountPumpRecords = 4096;

// The most group headers and item records the count reads, those of groups that hold nothing
// included, before it gives up: every group is reached by an item record, and no table holds
// more of those than MaxItems. Far past any catalogue a walk can take, they bound the work and
// memory of one whose groups are reached again and again.
inline constexpr std::uint32_t CountGroupsMax = 100000;
inline constexpr std::uint64_t CountRecordsMax = 1000000;

// A group on the way to a selected path (its names match the first names of a longer one), as
// the count found it: whether anything below it is selected, and how many such groups its own
// walk would meet below it. One the count did not read to its end is taken to hold something,
// so that the walk enters it and meets whatever stopped the count.
struct TWayGroup {
    bool Holds = true;
    std::uint32_t Below = 0;
};

struct TFileCount {
    TRunProgress Progress; // what the walk starts from
    // The groups on the way, in the order the walk meets them (depth first), groups below one
    // that holds nothing included: a walk that passes one over steps over its Below too.
    std::vector<TWayGroup> Way;
};

// Counts the file items the walk of the archive in `in`, from the root group at `root`, will
// handle for `selection`, and their sizes, reading the catalogue as the walk does and within
// the same limits: the groups the selection selects and those on the way to it, within the
// bounds above. The progress is
// not counted when the catalogue cannot be read that far or a stop was asked meanwhile (the
// walk then meets whatever stopped the count itself). Reports nothing and raises none of the
// archive's errors.
// With `onFile`, each file item counted is handed to it with its path below the destination, as
// the walk makes it ('/' between names).
using TOnCountedFile = std::function<void(const TItemRec& item, const std::string& relative)>;
TFileCount CountFiles(TInputFile& in, TWindowOps& ops, std::uint32_t root,
                      const TPathSelection& selection, const TOnCountedFile& onFile = {});

} // namespace dorvane
