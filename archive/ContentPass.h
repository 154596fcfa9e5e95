// Reading the whole content of many items of one archive at once, on every core.
#pragma once

#include "archive/ArchiveListing.h"
#include "archive/ItemClass.h"
#include "platform/Sha256.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace dorvane {

class TInputFile;
class TWindowOps;

// One file item to read: as its record gives it.
struct TContentItem {
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
    TItemKindClass Kind = TItemKindClass::Stored;
};

// What reading one item's whole content found.
struct TItemContent {
    // Unpacking would find the item damaged, or could not read it at all: Error says which.
    bool Damaged = false;
    std::string Error;
    // With sums asked for, the SHA-256 of what unpacking writes for a whole item.
    std::optional<TSha256Digest> Sum;
};

using TOnItemContent = std::function<void(std::size_t index, const TItemContent& content)>;

// Reads the whole content of every one of `items` as unpacking writes it, with its readers and
// rules, on as many threads as there are cores, each item on one, and hands each finding to
// `onContent` on the calling thread in the order of `items`, as soon as it and those before it
// are read. With `sum`, every whole item's content is summed. An error that would end unpacking
// at an item (a size or chunk length out of range, a failed read) makes that item damaged and
// the pass goes on. When `onContent` throws, the items not yet read are dropped, the threads
// are done with them, and the exception goes on. Memory: about a megabyte and a half a thread.
void PassContents(const TInputFile& in, std::span<const TContentItem> items, bool sum,
                  const TOnItemContent& onContent);

using TOnReadEntry = std::function<void(const TListedEntry& entry, const TItemContent* content)>;

// Hands `onEntry` every entry of the archive at `archivePath` as ListEntries meets it, each
// file's whole content read first as PassContents reads it (summed with `sum`); `content` is
// null for anything unpacking does not write (groups, passed over, unknown kinds). The
// catalogue's error is raised after the entries read before it and their content. A stop ends
// it before the next entry.
void ReadEntries(const std::string& archivePath, bool sum, const TOnReadEntry& onEntry,
                 TWindowOps& ops, TFileSystem& fs = RealFileSystem());

} // namespace dorvane
