// Adding the files of a folder that an archive does not name: new records and groups, and the
// groups that gain records written again at the copy's end.
#include "pack/ArchiveRepacker.h"

#include "archive/WindowOps.h"
#include "pack/DataBlock.h"
#include "pack/SourceFolder.h"
#include "platform/ByteReader.h"
#include "platform/Folder.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace dorvane {

namespace {

std::vector<std::string> Components(const std::string& relative) {
    std::vector<std::string> parts;
    const std::string clean = CleanRelative(relative);
    for (std::size_t from = 0; from < clean.size();) {
        const std::size_t cut = std::min(clean.find(PathDelim, from), clean.size());
        parts.push_back(clean.substr(from, cut - from));
        from = cut + 1;
    }
    return parts;
}

// Why unpacking could not write `name` back as it stands in the folder, or none; `field` gets
// its bytes in the archive's code page.
const char* NameProblem(const std::string& name, TAnsiDecoder& decoder, std::string& field) {
    // Unpacking splits at a '\' on Windows, and refuses a ".." part.
    if (name.find_first_of("\\/") != std::string::npos || HasDotDotComponent(name) || name == ".")
        return PackText::NameNotKept;
    const std::optional<std::string> ansi = EncodeAnsiName(name);
    if (!ansi || ansi->find('\0') != std::string::npos ||
        decoder.Decode({reinterpret_cast<const std::uint8_t*>(ansi->data()), ansi->size()}) != name)
        return PackText::NameNotAnsi;
    if (ansi->size() > NameFieldSize)
        return PackText::NameTooLong;
    field = *ansi;
    return nullptr;
}

std::string FieldText(const std::uint8_t* field) {
    const auto* end = std::find(field, field + NameFieldSize, std::uint8_t(0));
    return std::string(field, end);
}

} // namespace

void TArchiveRepacker::PlanAdditions(const std::vector<std::string>& strays) {
    // Some item's data reads on past the archive's end, where the added data would go.
    MeasureDataBlocks();
    TAnsiDecoder decoder;
    for (const std::string& relative : strays) {
        std::uint32_t group = 0;
        std::string field;
        if (const char* problem = State.PastEnd.empty()
                                      ? PlanAddition(relative, decoder, group, field)
                                      : PackText::DataPastEnd) {
            Note(relative, problem);
            continue;
        }
        // Stored where every file of its group is, else compressed.
        const TGrowingGroup& growing = State.Growing[group];
        std::uint32_t kind = KindCompressed;
        if (growing.Node != UINT32_MAX) {
            const TGroupItems items = State.Nodes[growing.Node].Items;
            bool stored = false, other = false;
            for (std::uint32_t i = 0; i < items.Total; ++i) {
                const std::uint32_t k = Cat.Item(items.First + i).Kind;
                stored = stored || k == KindStored;
                other = other || k == KindCompressed;
            }
            if (stored && !other)
                kind = KindStored;
        }
        TNewRecord record = MakeRecord(State.Growing[group], kind, field);
        record.Relative = relative;
        State.Growing[group].Records.push_back(std::move(record));
        ++State.NewItems;
    }
}

const char* TArchiveRepacker::PlanAddition(const std::string& relative, TAnsiDecoder& decoder,
                                           std::uint32_t& group, std::string& field) {
    const std::vector<std::string> parts = Components(relative);
    if (parts.empty())
        return PackText::NameNotKept;
    // The deepest of its folders the archive holds as a group.
    std::uint32_t node = 0;
    std::size_t held = 0;
    std::string path;
    for (; held + 1 < parts.size(); ++held) {
        const std::string next = path.empty() ? parts[held] : path + PathDelim + parts[held];
        const auto [first, end] = State.NodesByPath.equal_range(NameKey(next));
        if (first == end)
            break;
        if (std::next(first) != end)
            return PackText::FolderShared;
        node = first->second;
        path = next;
    }
    if (State.GroupReads[State.Nodes[node].Position] > 1)
        return PackText::FolderShared;

    // The names below it, each one unpacking must write back the same, at a path nothing of the
    // archive takes.
    std::vector<std::string> fields(parts.size());
    std::uint32_t newGroups = 0;
    std::string at = path;
    for (std::size_t k = held; k < parts.size(); ++k) {
        if (const char* problem = NameProblem(parts[k], decoder, fields[k]))
            return problem;
        at = at.empty() ? parts[k] : at + PathDelim + parts[k];
        const bool planned = k + 1 < parts.size() && State.NewGroupsByPath.contains(NameKey(at));
        if (!planned && State.ItemPaths.contains(NameKey(at)))
            return PackText::NameClash;
        newGroups += k + 1 < parts.size() && !planned;
    }
    if (Cat.GroupCount() + State.NewGroups + newGroups > MaxGroups ||
        Cat.ItemCount() + State.NewItems + newGroups + 1 > MaxItems)
        return PackText::CatalogueFull;

    // Moved to the copy's end, the group is found by one word rewritten: it must be read as
    // nothing else.
    if (!State.GrowingByNode.contains(node)) {
        const TGroupNode& own = State.Nodes[node];
        const char* conflict =
            own.Parent == UINT32_MAX
                ? WordConflict(0, std::nullopt)
                : WordConflict(own.RecordAt + RecordOffsetAt, State.Nodes[own.Parent].Position);
        // By text: another file's copy of a constant text may lie elsewhere in memory.
        if (conflict) {
            const std::string_view text = conflict;
            return text == PackText::CatalogueOverlap || text == PackText::DataOverlap
                       ? PackText::GroupLinkOverlap
                       : conflict;
        }
    }

    group = GrowingFor(node);
    at = path;
    for (std::size_t k = held; k + 1 < parts.size(); ++k) {
        at = at.empty() ? parts[k] : at + PathDelim + parts[k];
        group = NewGroupIn(group, at, fields[k]);
    }
    field = fields.back();
    return nullptr;
}

std::uint32_t TArchiveRepacker::GrowingFor(std::uint32_t node) {
    const auto [it, fresh] =
        State.GrowingByNode.try_emplace(node, static_cast<std::uint32_t>(State.Growing.size()));
    if (fresh) {
        TGrowingGroup group;
        group.Node = node;
        group.Source = node;
        for (std::uint32_t at = node; State.Nodes[at].Parent != UINT32_MAX;
             at = State.Nodes[at].Parent)
            ++group.Depth;
        State.Growing.push_back(std::move(group));
    }
    return it->second;
}

std::uint32_t TArchiveRepacker::NewGroupIn(std::uint32_t parent, const std::string& relative,
                                           const std::string& field) {
    const auto [it, fresh] = State.NewGroupsByPath.try_emplace(
        NameKey(relative), static_cast<std::uint32_t>(State.Growing.size()));
    if (fresh) {
        TGrowingGroup group;
        group.Parent = parent;
        group.Depth = State.Growing[parent].Depth + 1;
        group.Source = State.Growing[parent].Source;
        State.Growing.push_back(std::move(group));
        // Its record in its parent.
        TNewRecord record = MakeRecord(State.Growing[parent], KindGroup, field);
        record.Group = it->second;
        State.Growing[parent].Records.push_back(std::move(record));
        ++State.NewGroups;
        ++State.NewItems;
    }
    return it->second;
}

TArchiveRepacker::TNewRecord TArchiveRepacker::MakeRecord(const TGrowingGroup& group,
                                                          std::uint32_t kind,
                                                          const std::string& name) {
    TNewRecord record;
    record.Kind = kind;
    std::uint8_t* bytes = record.Bytes.data();
    // The words Dorvane does not read are a sibling's of its kind, as the archive's own tool
    // wrote them; none in a new group.
    if (group.Node != UINT32_MAX) {
        const TGroupNode& node = State.Nodes[group.Node];
        for (std::uint32_t i = 0; i < node.Items.Total; ++i) {
            if (Cat.Item(node.Items.First + i).Kind != kind)
                continue;
            const std::vector<std::uint8_t> sibling = ReadArchive(
                std::uint64_t(node.Position) + GroupHeaderSize + std::uint64_t(i) * ItemRecordSize,
                ItemRecordSize);
            std::copy(sibling.begin(), sibling.end(), bytes);
            // A second name that repeats the name is made to repeat the new one; any other is
            // left empty, as it may name the sibling.
            const bool repeats = FieldText(sibling.data() + RecordNameAt) ==
                                 FieldText(sibling.data() + RecordSecondNameAt);
            std::fill_n(bytes + RecordNameAt, 2 * NameFieldSize, std::uint8_t(0));
            if (repeats)
                std::memcpy(bytes + RecordSecondNameAt, name.data(), name.size());
            break;
        }
    }
    std::memcpy(bytes + RecordNameAt, name.data(), name.size());
    StoreWord(bytes + RecordKindAt, kind);
    if (kind != KindGroup)
        StoreWord(bytes + RecordSizeAt, 0);
    StoreWord(bytes + RecordOffsetAt, 0);
    return record;
}

std::vector<std::uint8_t> TArchiveRepacker::ReadArchive(std::uint64_t at, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    // Read by the walk already: it lies below 2 GiB.
    State.In->Seek(static_cast<std::uint32_t>(at));
    State.In->ReadStrict(bytes.data(), count);
    return bytes;
}

void TArchiveRepacker::WriteAdditions(TOutputFile& out, TRunProgress& progress) {
    for (TGrowingGroup& group : State.Growing) {
        for (TNewRecord& record : group.Records) {
            if (record.Relative.empty())
                continue;
            if (Ops.Stopped())
                return;
            Ops.SetStatusText(ShownText(State.Source->PathOf(record.Relative)));
            AddFile(record, out);
            ++progress.FilesDone;
            Ops.SetRunProgress(progress);
            Ops.PumpEvents();
        }
    }
    if (Ops.Stopped())
        return;
    // Deepest first: a group's records point at its new sub-groups once those are written.
    std::vector<std::uint32_t> order(State.Growing.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        return State.Growing[a].Depth > State.Growing[b].Depth;
    });
    for (const std::uint32_t index : order)
        WriteGrowingGroup(index, out);
}

void TArchiveRepacker::AddFile(TNewRecord& record, TOutputFile& out) {
    const std::string path = State.Source->PathOf(record.Relative);
    const std::size_t cut = record.Relative.rfind(PathDelim);
    const std::string leaf = record.Relative.substr(cut == std::string::npos ? 0 : cut + 1);
    std::optional<TInputFile> file;
    std::uint64_t length = 0;
    bool foreign = false;
    NamingFile(path, [&] {
        const std::optional<TFolder> folder = State.Source->FindFolder(
            cut == std::string::npos ? std::string() : record.Relative.substr(0, cut));
        if (!folder || !State.Source->FindFile(*folder, leaf))
            return; // gone meanwhile
        file.emplace(State.Source->OpenFile(*folder, leaf, path));
        // Judged by the file opened, not by a name that may change meanwhile.
        if ((foreign = State.Source->LinkedFromElsewhere(*folder, *file)))
            return;
        length = file->Length();
        if (length >= ArchiveMax)
            throw RunError(PackText::TooLargeForArchive);
    });
    if (foreign)
        Note(record.Relative, PackText::ForeignLink);
    if (!file || foreign) {
        record.Relative.clear();
        record.Kind = 0; // not written
        return;
    }
    const auto size = static_cast<std::uint32_t>(length);
    const std::uint64_t offset = out.Length();
    // No old block to take the skipped word from.
    if (record.Kind == KindStored)
        AppendStoredBlock(out, 0, *file, path, size);
    else
        AppendCompressedBlock(out, 0, *file, path, size, *State.Deflater);
    StoreWord(record.Bytes.data() + RecordSizeAt, size);
    StoreWord(record.Bytes.data() + RecordOffsetAt, static_cast<std::uint32_t>(offset));
    State.Lines.push_back({record.Kind == KindStored ? LogTag::File : LogTag::Compressed,
                           static_cast<std::uint32_t>(offset + 4), 0, record.Relative});
    ++State.Written.Files;
    State.Written.Bytes += size;
}

void TArchiveRepacker::WriteGrowingGroup(std::uint32_t index, TOutputFile& out) {
    TGrowingGroup& group = State.Growing[index];
    std::vector<const TNewRecord*> records;
    for (const TNewRecord& record : group.Records)
        if (record.Kind != 0 && (record.Group == UINT32_MAX || State.Growing[record.Group].Written))
            records.push_back(&record);
    // A new group whose files were all left out is not made, nor is an old one moved.
    if (records.empty())
        return;

    const TGroupNode& source = State.Nodes[group.Source];
    std::vector<std::uint8_t> bytes = ReadArchive(source.Position, GroupHeaderSize);
    std::uint32_t total = 0;
    if (group.Node != UINT32_MAX) {
        // Its old records as the copy holds them, the words rewritten in them included.
        total = source.Items.Total;
        const std::uint64_t first = std::uint64_t(source.Position) + GroupHeaderSize;
        const std::vector<std::uint8_t> old =
            ReadArchive(first, std::size_t(total) * ItemRecordSize);
        bytes.insert(bytes.end(), old.begin(), old.end());
        for (auto it = State.Patches.lower_bound(first);
             it != State.Patches.end() && it->first + 4 <= first + old.size(); ++it)
            StoreWord(bytes.data() + GroupHeaderSize + (it->first - first), it->second);
    }
    StoreWord(bytes.data() + 4, total + static_cast<std::uint32_t>(records.size()));
    for (const TNewRecord* record : records) {
        const std::size_t at = bytes.size();
        bytes.insert(bytes.end(), record->Bytes.begin(), record->Bytes.end());
        if (record->Group != UINT32_MAX)
            StoreWord(bytes.data() + at + RecordOffsetAt, State.Growing[record->Group].WrittenAt);
    }
    if (bytes.size() > ArchiveMax || out.Length() > ArchiveMax - bytes.size())
        throw RunError(PackText::TooLargeForArchive);
    group.WrittenAt = static_cast<std::uint32_t>(out.Length());
    group.Written = true;
    out.Write(bytes.data(), bytes.size());

    if (group.Node == UINT32_MAX)
        return; // its parent's new record leads to it
    // The one word that leads to it: the archive's first, or its record's in its parent.
    const TGroupNode& node = State.Nodes[group.Node];
    if (node.Parent == UINT32_MAX) {
        PatchWord(out, 0, group.WrittenAt);
        return;
    }
    // A parent written again later takes the word with its records.
    PatchWord(out, node.RecordAt + RecordOffsetAt, group.WrittenAt);
}

} // namespace dorvane
