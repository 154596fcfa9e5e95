// The depth-first walk of an archive's catalogue that unpacks what it reaches.
#include "archive/PkgUnpacker.h"

#include "archive/ChunkReadAhead.h"
#include "archive/CompressedItem.h"
#include "archive/FileCount.h"
#include "archive/GroupIteration.h"
#include "archive/JobRunner.h"
#include "archive/StoredItem.h"
#include "archive/WindowOps.h"
#include "archive/WriteBehind.h"
#include "platform/Checked.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/ScopeExit.h"

#include <algorithm>
#include <cerrno>

namespace dorvane {

TPkgUnpacker::TPkgUnpacker(TWindowOps& ops, TFileSystem& fs)
    : Ops(ops), Fs(fs), Share([this](std::uint64_t bytes) { AdvanceInItem(bytes); }) {}
TPkgUnpacker::~TPkgUnpacker() = default;

void TPkgUnpacker::UnpackPkg(const std::string& archivePath, const std::string& destDir,
                             const TUnpackChoice& choice) {
    Cat.Clear();
    State = {};
    State.Selection = TPathSelection(choice.Selection, choice.SelectionRules);
    State.Keep = choice.Keep;
    State.Dest = destDir;
    State.OwnFolder = choice.OwnFolder;
    State.Path = destDir;
    // The archive and the destination are held for this run only.
    const TScopeExit close([this] {
        State.InFile.reset();
        State.Root.reset();
    });

    State.InFile = std::make_unique<TInputFile>(archivePath, Fs);
    State.Input = State.InFile->Identity();
    const std::uint32_t root = ReadRootPosition(*State.InFile);
    // The destination is made as the user named it; the folders below it are made by the
    // group items that lead to them, never through a link.
    Ops.LogLine(LogTag::Group, root + 4, State.Path); // checked as it was read
    TEntryInfo before;
    TGroupFolder rootGroup;
    rootGroup.MadeByRun = Fs.InfoOf(State.Path, before) == ENOENT;
    NamingFile(State.Path, [&] { MakeDestination(); });
    TFileCount count = CountFiles(*State.InFile, Ops, root, State.Selection);
    State.Progress = count.Progress;
    State.Way = std::move(count.Way);
    CheckRoom(root);
    Ops.SetRunProgress(State.Progress);
    WalkGroup(root, State.Selection.Root(), rootGroup);
    State.WentThrough = !Ops.Stopped();
    if (State.Incomplete > 0)
        RaiseIncomplete(State.Incomplete);
}

// The walk of one group: each record it reaches is handled, and the small stored files that
// follow a selected one are started ahead while it is named.
class TPkgUnpacker::TGroupWalk final : public TGroupVisitor {
public:
    TGroupWalk(TPkgUnpacker& run, const TSelectionPlace& place, TGroupFolder& folder)
        : Run(run), Place(place), Folder(folder), DirLength(run.State.Path.size()) {}

    void Opened(std::uint32_t, const TGroupItems& items) override {
        Items = items;
        Ahead = items.First;
    }
    bool GoesOn() override { return !Run.Ops.Stopped(); }
    void Between() override { Run.Ops.PumpEvents(); }
    void Visit(const TGroupRecord& record) override;

private:
    // Whether the record was written behind, or kept, rather than left to ExtractItem.
    bool WriteBehind(const TGroupRecord& record);
    // Starts the files after the one at hand, as far as they go the same way.
    void StartFollowing(const TItemRec& current, std::uint32_t slot);

    TPkgUnpacker& Run;
    const TSelectionPlace& Place;
    TGroupFolder& Folder;
    const std::size_t DirLength; // of the group's own path
    TGroupItems Items;
    std::uint32_t Ahead = 0; // the next item that may be started ahead
};

void TPkgUnpacker::TGroupWalk::Visit(const TGroupRecord& record) {
    Run.State.Path += PathDelim;
    Run.State.Path += record.Item.Name;
    TSelectionPlace sub;
    const TPathFit fit = Run.State.Selection.Reach(Place, record.Item.Name, &sub);
    // Only what is selected, and the groups on the way to it, is shown or handled.
    if (fit != TPathFit::Selected && !(fit == TPathFit::OnTheWay && record.Class.IsGroup()))
        return;
    Run.Ops.SetStatusText(ShownText(Run.State.Path));
    if (fit == TPathFit::Selected &&
        NamingFile(Run.State.Path, [&] { return WriteBehind(record); }))
        return;
    Run.ExtractItem(record, Folder, fit, sub);
}

bool TPkgUnpacker::TGroupWalk::WriteBehind(const TGroupRecord& record) {
    const TItemRec& item = record.Item;
    const std::uint32_t i = record.Slot;
    if (!(Run.Behind && Run.Behind->Holds(i)) && !Run.GoesBehind(item, Folder))
        return false;
    // Checked at its turn: a file started ahead whose name was taken meanwhile (by one of the
    // same name before it among others) is dropped unnamed.
    if (Run.KeepsExisting(item, *Folder.Folder, item.Name)) {
        if (Run.Behind->Holds(i))
            Run.Behind->DropOldest();
        Run.Advance(item);
        return true;
    }
    if (!Run.Behind->Holds(i)) {
        Run.StartBehind(item, i, Run.State.Path, Folder);
        Ahead = i + 1;
    }
    // The files that follow are written while this one is named.
    StartFollowing(item, i);
    Run.CommitBehind(item);
    return true;
}

void TPkgUnpacker::TGroupWalk::StartFollowing(const TItemRec& current, std::uint32_t slot) {
    for (; Ahead - Items.First < Items.Total && !Run.Behind->Full(); ++Ahead) {
        const TItemRec next = Run.Cat.Item(Ahead);
        if (!Run.StartsAhead(next, Folder, Place))
            break;
        // Large files overlap in pairs: the one right after a large file at its turn is copied
        // beside it. Any other is read at its own turn, as a file too large for the input's
        // buffer always is.
        const bool large = next.Size >= TInputFile::BufferSize;
        if (large && (Ahead != slot + 1 || current.Size < TInputFile::BufferSize))
            break;
        Run.StartBehind(next, Ahead, Run.State.Path.substr(0, DirLength) + PathDelim + next.Name,
                        Folder);
        if (large) {
            ++Ahead;
            break;
        }
    }
    // A full ring is refilled a file at a time as files are named: the writers are woken for
    // batches then. Otherwise no more follow for now (a folder's last files, or one that goes
    // at its turn), and the writers are woken for what there is.
    if (!Run.Behind->Full())
        Run.Behind->WakeForRest();
}

// Walks the group whose header is at `position`, its folder made and its line logged: State.Path
// and State.Relative name its folder, `place` says where it stands to the selection.
void TPkgUnpacker::WalkGroup(std::uint32_t position, const TSelectionPlace& place,
                             TGroupFolder& folder) {
    // Files started ahead and not reached (the walk stopped or failed) are dropped unnamed.
    const TScopeExit drop([this] {
        if (Behind)
            Behind->DropAll();
    });
    TGroupWalk walk(*this, place, folder);
    IterateGroup(Cat, *State.InFile, position, walk, {&State.Path, &State.Relative});
    Ops.SetStatusText({});
}

bool TPkgUnpacker::GoesBehind(const TItemRec& item, TGroupFolder& group) {
    const TItemClass kind = ClassifyItem(item);
    if (kind.Kind != TItemKindClass::Stored || item.Size >= TWriteBehind::MostBytes ||
        item.Name.find_first_of(NameSeparators) != std::string::npos || kind.Refused)
        return false;
    if (!group.Folder)
        group.Folder = RootFolder().OpenBelow(State.Relative, State.Path);
    if (!group.Folder)
        return false; // a link stands in the way: passed over as usual
    if (!Behind)
        Behind = std::make_unique<TWriteBehind>();
    return true;
}

bool TPkgUnpacker::StartsAhead(const TItemRec& item, TGroupFolder& group,
                               const TSelectionPlace& place) {
    if (!GoesBehind(item, group))
        return false;
    if (State.Selection.Judge(place, item.Name) != TPathFit::Selected)
        return false;
    // A name taken in a folder that was there is left for its turn rather than written for
    // nothing; in a folder the run made, only the run's own files can take one, met at their
    // turn.
    TEntryInfo info;
    return !State.Keep || group.MadeByRun ||
           Fs.InfoAt(group.Folder->Handle(), item.Name, info) == ENOENT;
}

bool TPkgUnpacker::KeepsExisting(const TItemRec& item, const TFolder& folder,
                                 const std::string& leaf) {
    TEntryInfo info;
    if (!State.Keep || folder.Fs().InfoAt(folder.Handle(), leaf, info) != 0)
        return false;
    ++State.Written.Kept;
    // Nothing is read for it: its address only labels the line.
    Ops.LogLine(LogTag::Kept, item.Offset + 4u, State.Path);
    return true;
}

void TPkgUnpacker::CheckRoom(std::uint32_t root) {
    if (!State.Progress.Counted)
        return;
    // A raw copy writes a compressed item's chunks, as long as their words make them whatever
    // the item's size declares: only counting them tells what it needs.
    const bool raw = Ops.RawCopy();
    if (!raw && State.Progress.BytesTotal == 0)
        return;
    // Where the destination cannot be looked at, the walk says why.
    TSysFile dir = NoFile;
    if (Fs.OpenFolder(State.Dest, dir) != 0)
        return;
    const TOpenFile held(Fs, dir);
    std::uint64_t free = 0;
    if (Fs.FreeSpace(dir, free) != 0 || (!raw && State.Progress.BytesTotal <= free))
        return;
    // Files already at the items' paths give their room back as they are replaced, and are not
    // written at all when kept: a second run over the same folder needs only the difference.
    // Only a plain file with no other name gives back anything, and only the room its data
    // takes: a link there is replaced, not written through.
    std::uint64_t total = 0, there = 0;
    const TFileCount again = CountFiles(
        *State.InFile, Ops, root, State.Selection,
        [&](const TItemRec& item, const std::string& at) {
            const std::uint64_t size = raw && item.Kind == KindCompressed
                                           ? RawCopySize(*State.InFile, item.Offset, item.Size)
                                           : item.Size;
            total += size;
            const std::size_t cut = LastNameSeparator(at);
            TSysFile folder = NoFile;
            if (Fs.OpenFolder(cut == std::string::npos ? State.Dest
                                                       : JoinPath(State.Dest, at.substr(0, cut)),
                              folder) != 0)
                return;
            const TOpenFile open(Fs, folder);
            TEntryInfo info;
            if (Fs.InfoAt(folder, cut == std::string::npos ? at : at.substr(cut + 1), info) != 0)
                return;
            if (State.Keep)
                there += size;
            else if (info.Kind == TEntryInfo::TKind::File && info.Links == 1)
                there += std::min({info.Size, info.Held, size});
        });
    if (!again.Progress.Counted)
        return;
    const std::uint64_t needed = total - std::min(there, total);
    if (needed > free)
        RaiseNoRoom(needed, free, State.Dest);
}

std::vector<std::string> TPkgUnpacker::Unmatched() const {
    return State.WentThrough ? State.Selection.Unmatched() : std::vector<std::string>{};
}

bool TPkgUnpacker::EntersWayGroup() {
    // A group the count never reached is entered: the walk finds out itself.
    if (State.WayAt >= State.Way.size())
        return true;
    const TWayGroup& group = State.Way[State.WayAt++];
    if (!group.Holds)
        State.WayAt += group.Below;
    return group.Holds;
}

void TPkgUnpacker::StartBehind(const TItemRec& item, std::uint32_t index, const std::string& path,
                               const TGroupFolder& group) {
    // Small files laid out in walk order are read into the input's buffer many at a time and
    // copied from there; the rest are read by the thread that writes them.
    constexpr std::uint32_t CopiedMost = 8192;
    const TOutputPlace place{*group.Folder, item.Name, path, &State.Input, group.MadeByRun};
    std::exception_ptr failure;
    std::uint64_t at = 0;
    try {
        at = CheckedIoValue(CheckedAdd(item.Offset, 4));
        if (item.Size <= CopiedMost)
            if (const auto near = State.InFile->TakeNear(at, item.Size)) {
                Behind->Start(place, *near, item.Size, index);
                return;
            }
    } catch (...) {
        failure = std::current_exception();
    }
    Behind->Start(place, *State.InFile, at, item.Size, item.Size, failure, index);
}

void TPkgUnpacker::CommitBehind(const TItemRec& item) {
    const std::uint64_t written = Behind->Commit();
    Ops.LogLine(LogTag::File, item.Offset + 4,
                State.Path); // offset + 4 was checked when it started
    if (written != item.Size) {
        ++State.Incomplete;
        Ops.LogLine(LogTag::Incomplete, item.Offset + 4, State.Path);
    }
    // Its file is made the item's size whatever the archive held.
    ++State.Written.Files;
    State.Written.Bytes += item.Size;
    Advance(item);
}

void TPkgUnpacker::Advance(const TItemRec& item) {
    State.InItem = 0;
    ++State.Progress.FilesDone;
    State.Progress.BytesDone += item.Size;
    Ops.SetRunProgress(State.Progress);
}

void TPkgUnpacker::AdvanceInItem(std::uint64_t bytes) {
    State.InItem = bytes;
    Ops.SetRunProgress(Progress());
}

TRunProgress TPkgUnpacker::Progress() const {
    TRunProgress progress = State.Progress;
    progress.BytesDone += State.InItem; // below the item's size: never past the total
    return progress;
}

void TPkgUnpacker::PassOver(const TItemRec& item) {
    // The address only labels the line: it wraps rather than ending the run.
    Ops.LogLine(LogTag::Skipped, item.Offset + 4u, State.Path);
}

const TFolder& TPkgUnpacker::RootFolder() {
    // A destination that could not be made fails here, at the first file written in it.
    if (!State.Root)
        NamingFile(State.Dest, [&] {
            if (!State.OwnFolder) {
                State.Root.emplace(TFolder::Open(State.Dest, State.Path, Fs));
                return;
            }
            // Opened from the folder above it, so that a link put there since it was made is
            // not followed either.
            std::optional<TFolder> own = TFolder::Open(ContainingFolder(State.Dest), State.Path, Fs)
                                             .OpenBelow(FileNamePart(State.Dest), State.Path);
            if (!own)
                throw RunError(ErrorText::LinkAtFolder);
            State.Root.emplace(std::move(*own));
        });
    return *State.Root;
}

void TPkgUnpacker::MakeDestination() {
    if (!State.OwnFolder) {
        ForceDirectories(State.Dest, Fs);
        return;
    }
    const std::string above = ContainingFolder(State.Dest);
    ForceDirectories(above, Fs);
    const TMadeFolder made =
        TFolder::Open(above, State.Path, Fs).MakeBelow(FileNamePart(State.Dest));
    if (made.Outcome == TMadeFolder::TOutcome::ThroughLink)
        throw RunError(ErrorText::LinkAtFolder);
    // One that could not be made is told as any destination is.
    if (made.Outcome == TMadeFolder::TOutcome::Failed)
        ForceDirectories(State.Dest, Fs);
}

bool TPkgUnpacker::MakeGroupFolder(const TItemRec& item, const TGroupFolder& parent,
                                   TGroupFolder& made) {
    // A folder that cannot be made (its path too long among other causes) is not reported
    // here: its files fail when written.
    if (PathChars(State.Path) > MaxPathChars)
        return true;
    try {
        // From the parent's folder when it is open, so that a deep tree does not pay for its
        // depth on every group.
        TMadeFolder result = parent.Folder ? parent.Folder->MakeBelow(item.Name)
                                           : RootFolder().MakeBelow(State.Relative);
        if (result.Outcome == TMadeFolder::TOutcome::ThroughLink)
            return false;
        made.Folder = std::move(result.Folder);
        made.MadeByRun = result.New;
        return true;
    } catch (const RunError&) {
        return true;
    }
}

void TPkgUnpacker::ExtractItem(const TGroupRecord& record, TGroupFolder& group, TPathFit fit,
                               const TSelectionPlace& place) {
    if (record.Class.Kind == TItemKindClass::Odd)
        return;
    if (record.Class.Refused) {
        PassOverRefused(record, fit);
        return;
    }
    if (!record.Class.IsGroup()) {
        NamingFile(State.Path, [&] { ExtractFile(record.Item, group); });
        Advance(record.Item);
        return;
    }
    EnterGroup(record, group, fit, place);
}

void TPkgUnpacker::PassOverRefused(const TGroupRecord& record, TPathFit fit) {
    // Only on the way: the count did not enter it either.
    if (fit != TPathFit::Selected)
        return;
    // Following it could write outside the destination folder.
    PassOver(record.Item);
    if (!record.Class.IsGroup())
        Advance(record.Item);
}

void TPkgUnpacker::EnterGroup(const TGroupRecord& record, const TGroupFolder& parent, TPathFit fit,
                              const TSelectionPlace& place) {
    const TItemRec& item = record.Item;
    const std::uint32_t address = record.GroupAddress();
    const std::size_t wayFrom = State.WayAt;
    if (fit == TPathFit::OnTheWay && !EntersWayGroup())
        return;
    State.Relative = CleanRelative(State.Relative + "/" + item.Name);
    TGroupFolder sub;
    if (!MakeGroupFolder(item, parent, sub)) {
        PassOver(item);
        // The groups on the way below it are not met.
        if (fit == TPathFit::OnTheWay && wayFrom < State.Way.size())
            State.WayAt = wayFrom + 1 + State.Way[wayFrom].Below;
        return;
    }
    // Only the upper levels keep their folders open through their sub-groups' walks: a folder
    // held by every level would run a deep tree out of file handles. A deeper group opens its
    // folder from the destination when a file needs it, and its sub-groups are made from there.
    if (State.Depth >= HeldFolderLevels)
        sub.Folder.reset();
    Ops.LogLine(LogTag::Group, address, State.Path);
    ++State.Written.Folders;
    ++State.Depth;
    WalkGroup(item.Offset, place, sub);
    --State.Depth;
}

void TPkgUnpacker::ExtractFile(const TItemRec& item, TGroupFolder& group) {
    // A name may hold separators of its own: its folder part lies below the group's folder.
    const std::size_t cut = LastNameSeparator(item.Name);
    const std::string leaf = cut == std::string::npos ? item.Name : item.Name.substr(cut + 1);
    std::optional<TFolder> own;
    const TFolder* folder = nullptr;
    bool newFolder = false;
    if (cut == std::string::npos) {
        if (!group.Folder)
            group.Folder = RootFolder().OpenBelow(State.Relative, State.Path);
        folder = group.Folder ? &*group.Folder : nullptr;
        newFolder = group.MadeByRun;
    } else {
        own = RootFolder().OpenBelow(State.Relative + "/" + item.Name.substr(0, cut), State.Path);
        folder = own ? &*own : nullptr;
    }
    if (folder == nullptr) { // a link stands in the way
        PassOver(item);
        return;
    }
    if (KeepsExisting(item, *folder, leaf))
        return;

    const TOutputPlace place{*folder, leaf, State.Path, &State.Input, newFolder};
    TItemWritten written;
    if (item.Kind == KindStored) {
        written = ExtractStored(*State.InFile, Ops, item.Offset, item.Size, place, Share);
    } else {
        if (!Runner) {
            Runner = std::make_unique<TJobRunner>(UsableCores(2));
            ChunkMemory = std::make_unique<TChunkMemory>();
        }
        written = ExtractCompressed(*State.InFile, Ops, *Runner, *ChunkMemory, item.Offset,
                                    item.Size, place, Share);
    }
    ++State.Written.Files;
    State.Written.Bytes += written.Bytes;
    if (!written.Complete) {
        ++State.Incomplete;
        Ops.LogLine(LogTag::Incomplete, item.Offset + 4, State.Path); // offset + 4 was checked
    }
}

} // namespace dorvane
