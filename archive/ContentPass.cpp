// The content pass: items shared out to the cores, their findings handed on in order.
#include "archive/ContentPass.h"

#include "archive/Catalogue.h"
#include "archive/ChunkReadAhead.h"
#include "archive/FileCount.h"
#include "archive/ItemContent.h"
#include "archive/JobRunner.h"
#include "archive/PathSelection.h"
#include "archive/WindowOps.h"
#include "platform/InputFile.h"
#include "platform/RunError.h"
#include "platform/ScopeExit.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace dorvane {

namespace {

// A thread takes a little over a megabyte and a quarter at the most (a hostile chunk's length
// read to its limit, its output, the reader's buffer): this many stay well inside a run's 64 MiB
// beside a batch of entries, on a machine of any size.
constexpr unsigned ContentThreadsMax = 24;

// A batch of the walk's entries whose files are read together: enough files to keep every core
// busy, and at most this much of their paths held.
constexpr std::size_t BatchFilesMax = 1024;
constexpr std::size_t BatchPathBytesMax = 4u << 20;

// A stop asked for while the content was read: ends the pass quietly.
struct TStopSeen {};

} // namespace

// What one thread reads with: a reader of its own, its chunks one at a time, inflated on it.
struct TContentPass::TWorker {
    explicit TWorker(const TInputFile& in) : In(in.Another()) {}

    TItemContent Read(const TContentItem& item, bool sum) {
        TItemContent content;
        try {
            const TItemRead read =
                ReadItemContent(In, item.Offset, item.Size, item.Kind, item.Size, Inflater, Memory,
                                [&](std::span<const std::uint8_t> bytes) {
                                    if (sum)
                                        Digest.Add(bytes);
                                });
            content.Damaged = read.Damaged;
            content.Error = read.Error;
            // A damaged item's written tail is padding, not content: it gets no sum.
            const TSha256Digest digest = sum ? Digest.Finish() : TSha256Digest{};
            if (sum && !read.Damaged)
                content.Sum = digest;
        } catch (const RunError& e) {
            content = {true, e.what(), std::nullopt};
            Digest.Finish(); // the next item's sum starts anew
        } catch (const std::bad_alloc&) {
            content = {true, ErrorText::OutOfMemory, std::nullopt};
            Digest.Finish();
        }
        return content;
    }

    TInputFile In;
    TJobRunner Inflater{1};
    TChunkMemory Memory{true};
    TSha256 Digest;
};

TContentPass::TContentPass(const TInputFile& in, bool sum)
    : In(in), Sum(sum), Runner(std::make_unique<TJobRunner>(UsableCores(ContentThreadsMax))),
      Workers(Runner->Threads()) {}

TContentPass::~TContentPass() = default;

void TContentPass::Read(std::span<const TContentItem> items, const TOnItemContent& onContent) {
    if (items.empty())
        return;
    std::vector<TItemContent> found(items.size());
    std::atomic<bool> dropped{false};
    Runner->Start(items.size(), [&](std::size_t i, unsigned w) {
        if (dropped.load(std::memory_order_relaxed))
            return;
        try {
            if (!Workers[w])
                Workers[w] = std::make_unique<TWorker>(In);
        } catch (const RunError& e) {
            found[i] = {true, e.what(), std::nullopt}; // no reader: its items cannot be read
            return;
        } catch (const std::bad_alloc&) {
            found[i] = {true, ErrorText::OutOfMemory, std::nullopt};
            return;
        }
        found[i] = Workers[w]->Read(items[i], Sum);
    });
    // However the caller's handling ends, no thread goes on with the rest.
    const TScopeExit finish([&] {
        dropped = true;
        Runner->Finish();
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        Runner->Await(i);
        onContent(i, found[i]);
    }
}

namespace {

// The walk's entries since the last batch was read, the files among them to read.
class TEntryBatches {
public:
    TEntryBatches(TContentPass& pass, TWindowOps& ops, TRunProgress& progress,
                  const TOnReadEntry& onEntry)
        : Pass(pass), Ops(ops), Progress(progress), OnEntry(onEntry) {}

    void Add(const TListedEntry& entry) {
        Entries.push_back(entry);
        PathBytes += entry.Path.size();
        if (const std::optional<TItemKindClass> kind = FileKindOf(entry)) {
            Files.push_back({entry.Offset, entry.Size, *kind});
            FileEntry.push_back(Entries.size() - 1);
        }
        if (Files.size() >= BatchFilesMax || PathBytes >= BatchPathBytesMax)
            Flush();
    }

    // Whether a batch's handing on failed: its entries may not be told again.
    bool Broken() const { return Failed; }

    // Reads the batch's files and hands its entries on, in order.
    void Flush() {
        Failed = true; // until it is through
        std::size_t told = 0;
        const auto tellUpTo = [&](std::size_t end) {
            for (; told < end; ++told)
                Tell(Entries[told], nullptr);
        };
        Pass.Read(Files, [&](std::size_t k, const TItemContent& content) {
            tellUpTo(FileEntry[k]);
            Tell(Entries[told++], &content);
        });
        tellUpTo(Entries.size());
        Entries.clear();
        Files.clear();
        FileEntry.clear();
        PathBytes = 0;
        Failed = false;
    }

private:
    void Tell(const TListedEntry& entry, const TItemContent* content) {
        Ops.PumpEvents();
        if (Ops.Stopped())
            throw TStopSeen{};
        OnEntry(entry, content);
        // A file passed over counts as done, as the walk counts it.
        if (content || (entry.Kind == TListedKind::Skipped && !entry.Group)) {
            ++Progress.FilesDone;
            Progress.BytesDone += entry.Size;
            Ops.SetRunProgress(Progress);
        }
    }

    TContentPass& Pass;
    TWindowOps& Ops;
    TRunProgress& Progress;
    const TOnReadEntry& OnEntry;
    std::vector<TListedEntry> Entries;
    std::vector<TContentItem> Files;
    std::vector<std::size_t> FileEntry;
    std::size_t PathBytes = 0;
    bool Failed = false;
};

} // namespace

void ReadEntries(const std::string& archivePath, bool sum, const TOnReadEntry& onEntry,
                 TWindowOps& ops, TFileSystem& fs) {
    TInputFile in(archivePath, fs);
    TRunProgress progress;
    try {
        progress = CountFiles(in, ops, ReadRootPosition(in), TPathSelection()).Progress;
    } catch (const RunError&) {
        // The walk meets what stopped the count, and reports it where it does.
    }
    ops.SetRunProgress(progress);
    TContentPass pass(in, sum);
    TEntryBatches batches(pass, ops, progress, onEntry);
    try {
        try {
            ListEntries(
                in, [&](const TListedEntry& entry) { batches.Add(entry); }, ops);
        } catch (const RunError&) {
            // What was read before the catalogue's fault is still told; a fault of the telling
            // itself is not told over again.
            if (!batches.Broken())
                batches.Flush();
            throw;
        }
        batches.Flush();
    } catch (const TStopSeen&) {
    }
}

} // namespace dorvane
