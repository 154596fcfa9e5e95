// The groups and items of one archive, as a tree read from one listing pass.
#pragma once

#include "archive/ArchiveListing.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// Where a child hangs: an entry's index, or the root.
inline constexpr std::int32_t ContentsRoot = -1;

// One group or item of the archive.
struct TContentsEntry {
    std::string Path;         // below the root, as the listing gives it (TListedEntry::Path)
    std::uint32_t NameAt = 0; // where its own name starts in Path
    TListedKind Kind = TListedKind::Unknown;
    bool Group = false; // the record names a group: an entered one or a skipped one
    std::uint32_t Size = 0;
    std::uint32_t Address = 0;
    std::uint32_t Offset = 0;
    std::int32_t Parent = ContentsRoot; // the group that holds it
    std::uint32_t Depth = 0;            // the groups above it: 0 at the top level
    // One past its last descendant: its descendants are the entries after it up to there.
    std::uint32_t End = 0;

    // The record's name: the last name of Path (or, for a name holding '/', all of it).
    std::string_view Name() const { return std::string_view(Path).substr(NameAt); }
    // It is written by an unpacking run: a stored or compressed item.
    bool IsFile() const { return Kind == TListedKind::Stored || Kind == TListedKind::Compressed; }
};

// The tree of an archive's groups and items, read once; it does not change after.
class TContents {
public:
    // Reads the archive's catalogue as its listing does. Never raises a run's error: the entries
    // read before one stay, and the error is kept with the file it concerns.
    static TContents Read(const std::string& archive, TFileSystem& fs = RealFileSystem());

    // The error that ended the reading, as an error box shows it (DisplayText); empty when the
    // catalogue was read whole.
    const std::string& ErrorText() const { return Error; }
    // The file that error concerns: the one it names, otherwise the archive.
    const std::string& ErrorFile() const { return File; }

    // In the order the walk meets them: every group right before what it holds.
    std::uint32_t Count() const { return static_cast<std::uint32_t>(Entries.size()); }
    const TContentsEntry& Entry(std::uint32_t index) const { return Entries[index]; }
    const std::vector<TContentsEntry>& All() const { return Entries; }
    // The entries a group (or the root) holds, in order.
    std::span<const std::uint32_t> Children(std::int32_t parent) const;

private:
    // Where each holder's children start in ChildList: the root's at 0, entry i's at i + 1.
    static std::size_t Slot(std::int32_t parent) { return static_cast<std::size_t>(parent + 1); }
    void LinkChildren();

    std::vector<TContentsEntry> Entries;
    std::vector<std::uint32_t> ChildStart; // per holder, and one past the last
    std::vector<std::uint32_t> ChildList;
    std::string Error;
    std::string File;
};

} // namespace dorvane
