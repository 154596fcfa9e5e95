// The repack of an archive: a copy with the changed files of a folder put back as new blocks.
#include "pack/ArchiveRepacker.h"

#include "archive/ChunkReadAhead.h"
#include "archive/DataBlockEnd.h"
#include "archive/GroupIteration.h"
#include "archive/JobRunner.h"
#include "archive/WindowOps.h"
#include "pack/ChunkDeflater.h"
#include "pack/DataBlock.h"
#include "pack/ItemComparison.h"
#include "pack/SourceFolder.h"
#include "platform/ByteReader.h"
#include "platform/Checked.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/ScopeExit.h"

#include <algorithm>

namespace dorvane {

namespace {

// The bytes of `in` (the file at `path`) from its start, as long as it is now, to the end of
// `out`.
void CopyWhole(TInputFile& in, const std::string& path, TOutputFile& out) {
    const std::uint64_t length = in.Length();
    std::uint64_t done = out.AppendInSystem(in, 0, length);
    in.Seek(0);
    in.Skip(done);
    while (done < length) {
        const auto part = in.Take(static_cast<std::size_t>(
            std::min<std::uint64_t>(length - done, TInputFile::BufferSize)));
        if (part.empty()) // it was cut short meanwhile
            throw RunError(ErrorText::ReadBeyondEof, path);
        out.Write(part.data(), part.size());
        done += part.size();
    }
}

} // namespace

TArchiveRepacker::TArchiveRepacker(TWindowOps& ops, TFileSystem& fs) : Ops(ops), Fs(fs) {}
TArchiveRepacker::~TArchiveRepacker() = default;

void TArchiveRepacker::Repack(const std::string& archivePath, const std::string& dirPath,
                              const std::string& outPath, int level, bool addNew) {
    Cat.Clear();
    State = {};
    State.AddNew = addNew;
    const TScopeExit release([this] {
        State.HeldFolder.reset();
        State.In.reset();
        State.Source.reset();
    });
    if (!Runner) {
        Runner = std::make_unique<TJobRunner>(UsableCores());
        ChunkMemory = std::make_unique<TChunkMemory>();
    }
    State.Deflater = std::make_unique<TChunkDeflater>(level, *Runner);

    State.In = std::make_unique<TInputFile>(archivePath, Fs);
    // Where new blocks start, asked once rather than per item.
    State.ArchiveLength = State.In->Length();
    const TFileIdentity input = State.In->Identity();
    if (IdentityOf(outPath, Fs) == input)
        throw RunError(ErrorText::ReplacesInput, outPath);
    // The folder is no part of the archive: an error opening it names it.
    State.Source =
        NamingFile(dirPath, [&] { return std::make_unique<TSourceFolder>(dirPath, Fs); });

    // Which items have a file in the folder, reading the catalogue as unpacking does.
    const std::uint32_t root = ReadRootPosition(*State.In);
    std::optional<TFolder> rootFolder;
    State.Nodes.push_back({UINT32_MAX, 0, root, 0, {}});
    if (addNew)
        State.NodesByPath.emplace(std::string(), 0);
    FindGroup(root, 0, rootFolder);
    if (Ops.Stopped())
        return;

    TRunProgress progress;
    progress.Counted = true;
    for (const TFoundItem& found : State.Found) {
        if (found.Shadowed)
            continue;
        ++progress.FilesTotal;
        progress.BytesTotal += Cat.Item(found.Slot).Size;
    }
    Ops.SetRunProgress(progress);

    ReportStrays();
    for (const TGrowingGroup& group : State.Growing)
        for (const TNewRecord& record : group.Records)
            if (!record.Relative.empty())
                ++progress.FilesTotal;
    Ops.SetRunProgress(progress);

    // Overwriting a file the run reads would lose it.
    if (const std::optional<TFileIdentity> out = IdentityOf(outPath, Fs)) {
        for (const TFoundItem& found : State.Found) {
            if (IdentityOf(State.Source->PathOf(RelativeOf(found)), Fs) == out)
                throw RunError(ErrorText::ReplacesInput, outPath);
        }
        for (const TGrowingGroup& group : State.Growing)
            for (const TNewRecord& record : group.Records)
                if (!record.Relative.empty() &&
                    IdentityOf(State.Source->PathOf(record.Relative), Fs) == out)
                    throw RunError(ErrorText::ReplacesInput, outPath);
    }

    NamingFile(outPath, [&] {
        ForceFileFolder(outPath, Fs);
        // Never rewritten in place: a failed run keeps an old OUT as it was.
        TOutputFile out(outPath, Fs, &input, false);
        CopyWhole(*State.In, archivePath, out);
        for (std::size_t i = 0; i < State.Found.size() && !Ops.Stopped(); ++i) {
            if (State.Found[i].Shadowed)
                continue;
            const TItemRec& item = Cat.Item(State.Found[i].Slot);
            Ops.SetStatusText(ShownText(State.Source->PathOf(RelativeOf(State.Found[i]))));
            PutBack(i, out);
            ++progress.FilesDone;
            progress.BytesDone += item.Size;
            Ops.SetRunProgress(progress);
            Ops.PumpEvents();
        }
        if (!Ops.Stopped())
            WriteAdditions(out, progress);
        Ops.SetStatusText({});
        if (Ops.Stopped())
            return; // nothing is named
        out.Commit(out.Length());
        State.CopyWritten = true;
        for (const TLine& line : State.Lines)
            Ops.LogLine(line.Tag, line.Address,
                        State.Source->PathOf(
                            line.Added.empty() ? RelativeOf(State.Found[line.Found]) : line.Added));
    });
}

// The search of one group for the files of its items.
class TArchiveRepacker::TGroupSearch final : public TGroupVisitor {
public:
    TGroupSearch(TArchiveRepacker& run, std::uint32_t node, std::optional<TFolder>& folder)
        : Run(run), Node(node), Folder(folder) {}

    void Opened(std::uint32_t position, const TGroupItems& items) override {
        Position = position;
        Run.NoteGroupRead(position, items);
        Run.State.Nodes[Node].Items = items;
    }
    bool GoesOn() override { return !Run.Ops.Stopped(); }
    void Between() override { Run.Ops.PumpEvents(); }
    void Visit(const TGroupRecord& record) override {
        const std::uint64_t recordAt = std::uint64_t(Position) + GroupHeaderSize +
                                       std::uint64_t(record.Index) * ItemRecordSize;
        Run.FindItem(record, recordAt, Node, Folder, Looked);
    }

private:
    TArchiveRepacker& Run;
    const std::uint32_t Node;
    std::optional<TFolder>& Folder;
    std::uint32_t Position = 0;
    bool Looked = false; // whether the group's folder was looked for yet
};

void TArchiveRepacker::FindGroup(std::uint32_t position, std::uint32_t node,
                                 std::optional<TFolder>& folder) {
    TGroupSearch search(*this, node, folder);
    IterateGroup(Cat, *State.In, position, search, {&State.Relative});
}

void TArchiveRepacker::NoteGroupRead(std::uint32_t position, const TGroupItems& items) {
    std::uint64_t& spanEnd = State.GroupSpans[position];
    spanEnd = std::max(spanEnd, std::uint64_t(position) + GroupHeaderSize +
                                    std::uint64_t(items.Total) * ItemRecordSize);
    ++State.GroupReads[position];
}

void TArchiveRepacker::FindItem(const TGroupRecord& record, std::uint64_t recordAt,
                                std::uint32_t node, std::optional<TFolder>& folder, bool& looked) {
    const TItemRec& item = record.Item;
    // What unpacking passes over has no file.
    if (record.Class.Kind == TItemKindClass::Odd || record.Class.Refused)
        return;
    // A data block from its skipped word on; how far a chunk stream runs is only known once its
    // chunks are inflated, which waits until a record is to be patched.
    if (record.Class.Kind == TItemKindClass::Stored) {
        State.DataRead.emplace_back(item.Offset, 4 + std::uint64_t(item.Size));
        NotePastEnd(item.Offset, std::uint64_t(item.Offset) + 4 + item.Size, recordAt);
    } else if (record.Class.Kind == TItemKindClass::Compressed) {
        State.ChunkStreams.emplace_back(record.Slot, recordAt);
    }
    if (State.AddNew) {
        // The folders a name's own '/' makes, and the path it unpacks to.
        std::string path = State.Relative;
        const std::string name = CleanRelative(item.Name);
        for (std::size_t from = 0; from <= name.size();) {
            const std::size_t cut = std::min(name.find(PathDelim, from), name.size());
            path = CleanRelative(path + "/" + name.substr(from, cut - from));
            State.ItemPaths.insert(NameKey(path));
            from = cut + 1;
        }
        if (record.Class.IsGroup())
            State.NodesByPath.emplace(NameKey(path),
                                      static_cast<std::uint32_t>(State.Nodes.size()));
    }
    if (record.Class.IsGroup()) {
        record.GroupAddress(); // as unpacking checks a group it enters
        State.Relative = CleanRelative(State.Relative + "/" + item.Name);
        State.Nodes.push_back({node, record.Slot, item.Offset, recordAt, {}});
        std::optional<TFolder> sub;
        FindGroup(item.Offset, static_cast<std::uint32_t>(State.Nodes.size() - 1), sub);
        return;
    }
    FindFile(record, recordAt, node, folder, looked);
}

void TArchiveRepacker::FindFile(const TGroupRecord& record, std::uint64_t recordAt,
                                std::uint32_t node, std::optional<TFolder>& folder, bool& looked) {
    const TItemRec& item = record.Item;
    const std::size_t cut = LastNameSeparator(item.Name);
    const std::string leaf = cut == std::string::npos ? item.Name : item.Name.substr(cut + 1);
    // A name whose last part is empty names no file unpacking could write.
    if (leaf.empty() || leaf == ".")
        return;
    std::optional<TFolder> own;
    const std::optional<TFolder>* in = &folder;
    if (cut != std::string::npos) {
        own = State.Source->FindFolder(
            CleanRelative(State.Relative + "/" + item.Name.substr(0, cut)));
        in = &own;
    } else if (!looked) {
        folder = State.Source->FindFolder(State.Relative);
        looked = true;
    }
    if (!*in || !State.Source->FindFile(**in, leaf))
        return;
    const std::string relative = CleanRelative(State.Relative + "/" + item.Name);
    const TFoundItem found{node, record.Slot, recordAt, std::hash<std::string>{}(NameKey(relative)),
                           false};
    // Unpacking wrote this path's items one over the other (and those of paths the file system
    // takes as this one): the file holds the last one's.
    if (const std::optional<std::size_t> earlier = FoundAt(relative)) {
        State.Found[*earlier].Shadowed = true;
        for (auto [it, end] = State.ByPath.equal_range(found.Hash); it != end; ++it)
            if (it->second == *earlier)
                it->second = State.Found.size();
    } else {
        State.ByPath.emplace(found.Hash, State.Found.size());
    }
    State.Found.push_back(found);
}

const std::string& TArchiveRepacker::NodePath(std::uint32_t node) {
    if (node != State.CachedNode) {
        // Its groups' names from the root down, joined and cleaned as the walk joined them.
        std::vector<std::uint32_t> way;
        for (std::uint32_t at = node; State.Nodes[at].Parent != UINT32_MAX;
             at = State.Nodes[at].Parent)
            way.push_back(at);
        State.CachedPath.clear();
        for (auto it = way.rbegin(); it != way.rend(); ++it)
            State.CachedPath =
                CleanRelative(State.CachedPath + "/" + Cat.Item(State.Nodes[*it].Slot).Name);
        State.CachedNode = node;
    }
    return State.CachedPath;
}

std::string TArchiveRepacker::RelativeOf(const TFoundItem& found) {
    return CleanRelative(NodePath(found.Node) + "/" + Cat.Item(found.Slot).Name);
}

std::optional<std::size_t> TArchiveRepacker::FoundAt(const std::string& relative) {
    // By the file system's way of comparing names: a path in another case names the same file.
    const std::string key = NameKey(relative);
    for (auto [it, end] = State.ByPath.equal_range(std::hash<std::string>{}(key)); it != end; ++it)
        if (NameKey(RelativeOf(State.Found[it->second])) == key)
            return it->second;
    return std::nullopt;
}

void TArchiveRepacker::ReportStrays() {
    std::vector<std::string> strays;
    State.Source->Scan(
        [this](const std::string& relative) { return FoundAt(relative).has_value(); },
        [&](const std::string& relative, TSourceFolder::TStray kind, const std::string& error) {
            switch (kind) {
            case TSourceFolder::TStray::File:
                if (State.AddNew)
                    strays.push_back(relative);
                else
                    Note(relative, PackText::NotInArchive);
                break;
            case TSourceFolder::TStray::Link:
                Note(relative, PackText::LinkNotFollowed);
                break;
            case TSourceFolder::TStray::Other:
                Note(relative, PackText::NotPlainFile);
                break;
            case TSourceFolder::TStray::Unreadable:
                Note(relative, DisplayText(error) + " " + PackText::NotRead);
                break;
            }
        });
    if (!strays.empty())
        PlanAdditions(strays);
}

const char* TArchiveRepacker::PatchConflict(std::uint64_t recordAt, std::uint32_t group) const {
    for (const std::uint64_t word : {recordAt + RecordSizeAt, recordAt + RecordOffsetAt})
        if (const char* conflict = WordConflict(word, group))
            return conflict;
    return nullptr;
}

const char* TArchiveRepacker::WordConflict(std::uint64_t word,
                                           std::optional<std::uint32_t> group) const {
    // Its own group's span holds it as its record: any other holding a byte of it reads it as
    // something else.
    for (const auto& [start, end] : State.GroupSpans)
        if (start != group && start < word + 4 && end > word)
            return PackText::CatalogueOverlap;
    // Nor may any item's data block hold it: that item would unpack to something else.
    const auto starts = std::lower_bound(State.DataRead.begin(), State.DataRead.end(),
                                         std::pair<std::uint64_t, std::uint64_t>(word + 4, 0));
    if (starts != State.DataRead.begin() &&
        State.DataReachedBy[starts - State.DataRead.begin() - 1] > word)
        return PackText::DataOverlap;
    return nullptr;
}

void TArchiveRepacker::PatchWord(TOutputFile& out, std::uint64_t at, std::uint32_t word) {
    std::uint8_t bytes[4];
    StoreWord(bytes, word);
    out.WriteAt(bytes, sizeof bytes, at);
    State.Patches[at] = word;
}

void TArchiveRepacker::MeasureDataBlocks() {
    for (const auto& [slot, recordAt] : State.ChunkStreams) {
        const TItemRec& item = Cat.Item(slot);
        const std::uint64_t end = DataBlockEnd(*State.In, item);
        State.DataRead.emplace_back(item.Offset, end - item.Offset);
        NotePastEnd(item.Offset, end, recordAt);
    }
    std::sort(State.DataRead.begin(), State.DataRead.end());
    for (const auto& [at, length] : State.DataRead)
        State.DataReachedBy.push_back(
            std::max(State.DataReachedBy.empty() ? 0 : State.DataReachedBy.back(), at + length));
}

void TArchiveRepacker::NotePastEnd(std::uint64_t start, std::uint64_t end, std::uint64_t recordAt) {
    // New blocks go at the end, below 2 GiB: a block read on into that room would take them in.
    if (start < Limit2G && end > State.ArchiveLength)
        State.PastEnd.push_back(recordAt);
}

void TArchiveRepacker::Note(std::string_view relative, std::string text) {
    State.Reported.push_back({State.Source->PathOf(relative), std::move(text)});
}

bool TArchiveRepacker::PutBack(std::size_t index, TOutputFile& out) {
    const TFoundItem& found = State.Found[index];
    const TItemRec& item = Cat.Item(found.Slot);
    const std::string relative = RelativeOf(found);
    const std::uint32_t group = State.Nodes[found.Node].Position;
    const std::string path = State.Source->PathOf(relative);
    const std::size_t cut = LastNameSeparator(relative);
    // What reading and comparing raise concerns the file (as unpacking names the item's file);
    // what writing raises, the archive being written.
    std::optional<TInputFile> file;
    std::uint64_t length = 0; // taken once: the file may grow while it is read
    bool foreign = false;
    const bool same = NamingFile(path, [&] {
        // Items come folder by folder: the last one is kept at hand.
        std::string within(cut == std::string::npos ? std::string_view() : relative.substr(0, cut));
        if (!State.HeldFolder || within != State.HeldPath) {
            State.HeldFolder.reset();
            State.HeldFolder.emplace(State.Source->FindFolder(within));
            State.HeldPath = std::move(within);
        }
        const std::optional<TFolder>& folder = *State.HeldFolder;
        if (!folder)
            return true; // gone meanwhile: the item stays as it is
        file.emplace(State.Source->OpenFile(
            *folder, std::string(cut == std::string::npos ? relative : relative.substr(cut + 1)),
            path));
        // Judged by the file opened, not by a name that may change meanwhile.
        if ((foreign = State.Source->LinkedFromElsewhere(*folder, *file)))
            return true;
        length = file->Length();
        if (length >= ArchiveMax)
            throw RunError(PackText::TooLargeForArchive);
        return HoldsItem(*State.In, *Runner, *ChunkMemory, item, *file);
    });
    if (foreign) {
        Note(relative, PackText::ForeignLink);
        return false;
    }
    if (same)
        return false;
    if (State.DataReachedBy.empty())
        MeasureDataBlocks();
    // Patching it would change what the catalogue reads there for something else.
    if (const char* conflict = PatchConflict(found.RecordAt, group)) {
        Note(relative, conflict);
        return false;
    }
    // Its own block no longer counts once its record points elsewhere; another's would read on
    // into the new data.
    if (std::ranges::any_of(State.PastEnd,
                            [&](std::uint64_t at) { return at != found.RecordAt; })) {
        Note(relative, PackText::DataPastEnd);
        return false;
    }

    // The word a reader skips is kept from the old block, where there is one to read.
    std::uint32_t skipped = 0;
    if (item.Offset < Limit2G) {
        State.In->Seek(item.Offset);
        State.In->ReadWordTolerant(skipped);
    }
    const auto size = static_cast<std::uint32_t>(length);
    const std::uint64_t offset = out.Length();
    if (item.Kind == KindStored)
        AppendStoredBlock(out, skipped, *file, path, size);
    else
        AppendCompressedBlock(out, skipped, *file, path, size, *State.Deflater);
    PatchWord(out, found.RecordAt + RecordSizeAt, size);
    PatchWord(out, found.RecordAt + RecordOffsetAt, static_cast<std::uint32_t>(offset));
    State.Lines.push_back({item.Kind == KindStored ? LogTag::File : LogTag::Compressed,
                           static_cast<std::uint32_t>(offset + 4),
                           index,
                           {}});
    ++State.Written.Files;
    State.Written.Bytes += size;
    if (const auto [it, first] = State.Patched.try_emplace(found.RecordAt, index); !first) {
        // The earlier file's content is gone: that is what it is told now.
        const std::string earlier = State.Source->PathOf(RelativeOf(State.Found[it->second]));
        std::erase(State.Reported, TRunNote{earlier, PackText::SharedItem});
        State.Reported.push_back({earlier, PackText::SharedRecord + ShownText(path) +
                                               "; that file's content is packed for both"});
        it->second = index;
    } else if (State.GroupReads[group] > 1) {
        State.Reported.push_back({path, PackText::SharedItem});
    }
    return true;
}

} // namespace dorvane
