// Reading the whole content of many items of one archive at once, on every core.
#pragma once

#include "archive/ArchiveListing.h"
#include "archive/ItemClass.h"
#include "platform/Sha256.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dorvane {

class TInputFile;
class TJobRunner;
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

// Reads the whole content of items of the archive open in `in`, as unpacking writes it, with its
// readers and rules, on as many threads as there are cores (24 at the most), each item on one.
// An error that would end unpacking at an item (a size or chunk length out of range, a failed
// read) makes that item damaged, and the pass goes on. Memory: a little over a megabyte and a
// quarter a thread, kept from one call to the next.
class TContentPass {
public:
    // With `sum`, every whole item's content is summed.
    TContentPass(const TInputFile& in, bool sum);
    ~TContentPass();
    TContentPass(const TContentPass&) = delete;
    TContentPass& operator=(const TContentPass&) = delete;

    // Reads each of `items` and hands its finding to `onContent` on the calling thread in the
    // order of `items`, as soon as it and those before it are read. When `onContent` throws,
    // the items not yet read are dropped, the threads are done with them, and the exception goes
    // on.
    void Read(std::span<const TContentItem> items, const TOnItemContent& onContent);

private:
    struct TWorker;
    const TInputFile& In;
    bool Sum;
    std::unique_ptr<TJobRunner> Runner;
    std::vector<std::unique_ptr<TWorker>> Workers; // made on the thread that first needs one
};

using TOnReadEntry = std::function<void(const TListedEntry& entry, const TItemContent* content)>;

// Hands `onEntry` every entry of the archive at `archivePath` as ListEntries meets it, each
// file's whole content read first by a TContentPass (summed with `sum`); `content` is null for
// anything unpacking does not write (groups, passed over, unknown kinds). The files are read in
// batches as the walk meets them, so that memory stays bounded however many entries the
// catalogue holds and however long their paths. The catalogue's error is raised after the
// entries read before it and their content. A stop ends it before the next entry. The run's
// progress is reported as files are read, against a count of them made first.
void ReadEntries(const std::string& archivePath, bool sum, const TOnReadEntry& onEntry,
                 TWindowOps& ops, TFileSystem& fs = RealFileSystem());

} // namespace dorvane
