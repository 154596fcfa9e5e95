// The listing of an archive's catalogue: its groups and items as entries, or as lines.
#pragma once

#include "archive/ItemClass.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dorvane {

class TInputFile;
class TWindowOps;

// What a listed record is, as the listing's tag names it.
enum class TListedKind : std::uint8_t {
    Group,      // a group the walk enters ("GRP ")
    Stored,     // "FILE"
    Compressed, // "ZL02"
    Skipped,    // a name with a ".." component, group or item, passed over ("SKIP")
    Unknown,    // a kind word no reader knows ("KIND")
};

// One group or item of the catalogue, as the listing meets it.
struct TListedEntry {
    // Below the root, '/' between names (a name holding '/' keeps it), names decoded to UTF-8
    // as the walk decodes them, no trailing '/'. Exact: not made fit for showing.
    std::string Path;
    std::uint32_t Depth = 0; // the groups above it: 0 at the top level
    TListedKind Kind = TListedKind::Unknown;
    bool Group = false;        // the record names a group: an entered one or a skipped one
    std::uint32_t Size = 0;    // the record's size word (a group's too)
    std::uint32_t Address = 0; // as the long listing shows it: Offset + 4, wrapping for items
    std::uint32_t Offset = 0;  // the record's offset word: a group's header or a data block
};

// How unpacking reads the entry, when it is a file unpacking writes.
std::optional<TItemKindClass> FileKindOf(const TListedEntry& entry);

using TOnListedEntry = std::function<void(const TListedEntry& entry)>;

// Hands `onEntry` every group and item below the root of the archive at `archivePath`, in the
// order the walk meets them (a group before what it holds), and writes nothing. The catalogue
// is read as the walk reads it, within the same limits and with the same errors (RunError),
// raised after the entries read before it; a stop ends it before the next item, `ops` letting
// events through after each. A group's address is checked before its entry is handed on.
void ListEntries(const std::string& archivePath, const TOnListedEntry& onEntry, TWindowOps& ops,
                 TFileSystem& fs = RealFileSystem());
// The same, over the archive open in `in`.
void ListEntries(TInputFile& in, const TOnListedEntry& onEntry, TWindowOps& ops);

// How a listing's lines are made.
enum class TListingForm {
    Lines,    // a tag and the path
    Long,     // a tag, the size, the address and the path
    Json,     // one JSON object a line (JsonLine)
    JsonSums, // the same with each file's SHA-256, every file's content read
};

// Lists the catalogue as ListEntries reads it, one log line per entry, each a tag and the path
// below the root ('/' between names, groups ending in '/'):
//   "GRP  data/", "FILE data/a.txt", "ZL02 data/b.txt", "SKIP ../x", "KIND data/odd".
// In the long form the size ("-" for groups) and the address (eight upper-case hex digits) come
// between the tag and the path. With sums, a run that found damaged files ends, after the
// listing, with "Incomplete files: N", as unpacking them would.
void ListArchive(const std::string& archivePath, TWindowOps& ops, TListingForm form,
                 TFileSystem& fs = RealFileSystem());

} // namespace dorvane
