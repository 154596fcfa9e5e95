// The content pass: items shared out to the cores, their findings handed on in order.
#include "archive/ContentPass.h"

#include "archive/ChunkReadAhead.h"
#include "archive/ItemContent.h"
#include "archive/JobRunner.h"
#include "archive/WindowOps.h"
#include "platform/InputFile.h"
#include "platform/RunError.h"
#include "platform/ScopeExit.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <vector>

namespace dorvane {

namespace {

// What one thread reads with: a reader of its own, its chunks one at a time, inflated on it.
struct TContentWorker {
    explicit TContentWorker(const TInputFile& in) : In(in.Another()) {}
    TInputFile In;
    TJobRunner Inflater{1};
    TChunkMemory Memory{true};
    TSha256 Sum;
};

TItemContent ReadContent(TContentWorker& worker, const TContentItem& item, bool sum) {
    TItemContent content;
    try {
        const TItemRead read = ReadItemContent(worker.In, item.Offset, item.Size, item.Kind,
                                               item.Size, worker.Inflater, worker.Memory,
                                               [&](std::span<const std::uint8_t> bytes) {
                                                   if (sum)
                                                       worker.Sum.Add(bytes);
                                               });
        content.Damaged = read.Damaged;
        content.Error = read.Error;
        // A damaged item's written tail is padding, not content: it gets no sum.
        const TSha256Digest digest = sum ? worker.Sum.Finish() : TSha256Digest{};
        if (sum && !read.Damaged)
            content.Sum = digest;
    } catch (const RunError& e) {
        content.Damaged = true;
        content.Error = e.what();
        worker.Sum.Finish(); // the next item's sum starts anew
    } catch (const std::bad_alloc&) {
        content.Damaged = true;
        content.Error = ErrorText::OutOfMemory;
        worker.Sum.Finish();
    }
    return content;
}

} // namespace

void PassContents(const TInputFile& in, std::span<const TContentItem> items, bool sum,
                  const TOnItemContent& onContent) {
    if (items.empty())
        return;
    TJobRunner runner(
        UsableCores(static_cast<unsigned>(std::min<std::size_t>(items.size(), 1024))));
    // Made on the thread that first needs them: a reader that cannot be had fails its items.
    std::vector<std::unique_ptr<TContentWorker>> workers(runner.Threads());
    std::vector<TItemContent> found(items.size());
    std::atomic<bool> dropped{false};
    runner.Start(items.size(), [&](std::size_t i, unsigned w) {
        if (dropped.load(std::memory_order_relaxed))
            return;
        try {
            if (!workers[w])
                workers[w] = std::make_unique<TContentWorker>(in);
        } catch (const RunError& e) {
            found[i] = {true, e.what(), std::nullopt};
            return;
        } catch (const std::bad_alloc&) {
            found[i] = {true, ErrorText::OutOfMemory, std::nullopt};
            return;
        }
        found[i] = ReadContent(*workers[w], items[i], sum);
    });
    // However the caller's handling ends, no thread goes on with the rest.
    const TScopeExit finish([&] {
        dropped = true;
        runner.Finish();
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        runner.Await(i);
        onContent(i, found[i]);
        found[i] = {}; // its text and sum are not kept to the end
    }
}

namespace {

// A stop asked for while the content was read: ends the pass quietly.
struct TStopSeen {};

} // namespace

void ReadEntries(const std::string& archivePath, bool sum, const TOnReadEntry& onEntry,
                 TWindowOps& ops, TFileSystem& fs) {
    TInputFile in(archivePath, fs);
    std::vector<TListedEntry> entries;
    std::exception_ptr walkError;
    try {
        ListEntries(
            in, [&](const TListedEntry& entry) { entries.push_back(entry); }, ops);
    } catch (const RunError&) {
        walkError = std::current_exception(); // what was read before it is still told
    }
    std::vector<TContentItem> files;
    std::vector<std::size_t> fileEntry;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<TItemKindClass> kind = FileKindOf(entries[i]);
        if (!kind)
            continue;
        files.push_back({entries[i].Offset, entries[i].Size, *kind});
        fileEntry.push_back(i);
    }
    TRunProgress progress{.Counted = !walkError,
                          .FilesTotal = static_cast<std::uint32_t>(files.size())};
    for (const TContentItem& file : files)
        progress.BytesTotal += file.Size;
    ops.SetRunProgress(progress);
    std::size_t told = 0; // the entries handed on so far
    const auto tellUpTo = [&](std::size_t end) {
        for (; told < end; ++told)
            onEntry(entries[told], nullptr);
    };
    try {
        PassContents(in, files, sum, [&](std::size_t k, const TItemContent& content) {
            ops.PumpEvents();
            if (ops.Stopped())
                throw TStopSeen{};
            tellUpTo(fileEntry[k]);
            onEntry(entries[told++], &content);
            ++progress.FilesDone;
            progress.BytesDone += files[k].Size;
            ops.SetRunProgress(progress);
        });
    } catch (const TStopSeen&) {
        return;
    }
    tellUpTo(entries.size());
    if (walkError)
        std::rethrow_exception(walkError);
}

} // namespace dorvane
