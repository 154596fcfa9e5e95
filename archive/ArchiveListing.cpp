// The listing of an archive's catalogue: one walk that hands on entries, lines made of them.
#include "archive/ArchiveListing.h"

#include "archive/Catalogue.h"
#include "archive/ContentPass.h"
#include "archive/GroupIteration.h"
#include "archive/ItemContent.h"
#include "archive/ListingJson.h"
#include "archive/WindowOps.h"
#include "platform/InputFile.h"
#include "platform/RunError.h"

#include <cstdio>
#include <string_view>

namespace dorvane {

namespace {

class TLister final : public TGroupVisitor {
public:
    TLister(TInputFile& in, TWindowOps& ops, const TOnListedEntry& onEntry)
        : In(in), Ops(ops), OnEntry(onEntry) {}

    // Lists the group whose header is at `position`; Entry.Path holds its path (empty for the
    // root) and Entry.Depth the depth of what it holds.
    void ListGroup(std::uint32_t position) {
        IterateGroup(Cat, In, position, *this, {&Entry.Path});
    }

    bool GoesOn() override { return !Ops.Stopped(); }
    void Between() override { Ops.PumpEvents(); }
    void Visit(const TGroupRecord& record) override {
        // By depth, not by the path so far: a group named "" still stands between its items
        // and the root.
        if (Entry.Depth > 0)
            Entry.Path += '/';
        Entry.Path += record.Item.Name;
        ListItem(record);
    }

private:
    void ListItem(const TGroupRecord& record) {
        const TItemRec& item = record.Item;
        Entry.Group = record.Class.IsGroup();
        Entry.Size = item.Size;
        Entry.Offset = item.Offset;
        // An item's address only labels its line: it wraps, as on the walk's lines.
        Entry.Address = item.Offset + 4u;
        if (record.Class.Kind == TItemKindClass::Odd) {
            Entry.Kind = TListedKind::Unknown;
        } else if (record.Class.Refused) {
            Entry.Kind = TListedKind::Skipped; // the walk passes it over and never enters it
        } else if (!Entry.Group) {
            Entry.Kind = record.Class.Kind == TItemKindClass::Stored ? TListedKind::Stored
                                                                     : TListedKind::Compressed;
        } else {
            Entry.Address = record.GroupAddress();
            Entry.Kind = TListedKind::Group;
            OnEntry(Entry);
            ++Entry.Depth;
            ListGroup(item.Offset);
            --Entry.Depth;
            return;
        }
        OnEntry(Entry);
    }

    TInputFile& In;
    TWindowOps& Ops;
    const TOnListedEntry& OnEntry;
    TCatalogue Cat;
    TListedEntry Entry;
};

std::string_view TagOf(TListedKind kind) {
    switch (kind) {
    case TListedKind::Group:
        return LogTag::Group;
    case TListedKind::Stored:
        return LogTag::File;
    case TListedKind::Compressed:
        return LogTag::Compressed;
    case TListedKind::Skipped:
        return LogTag::Skipped;
    case TListedKind::Unknown:
        break;
    }
    return LogTag::Kind;
}

// tag, [size or "-", address,] path: one space between each.
std::string ListingLine(const TListedEntry& entry, bool longForm) {
    std::string line(TagOf(entry.Kind));
    line += ' ';
    if (longForm) {
        line += entry.Group ? std::string("-") : std::to_string(entry.Size);
        char hex[16];
        std::snprintf(hex, sizeof hex, " %08X ", static_cast<unsigned>(entry.Address));
        line += hex;
    }
    line += ShownText(entry.Group ? entry.Path + '/' : entry.Path);
    return line;
}

} // namespace

std::optional<TItemKindClass> FileKindOf(const TListedEntry& entry) {
    switch (entry.Kind) {
    case TListedKind::Stored:
        return TItemKindClass::Stored;
    case TListedKind::Compressed:
        return TItemKindClass::Compressed;
    default:
        return std::nullopt;
    }
}

void ListEntries(const std::string& archivePath, const TOnListedEntry& onEntry, TWindowOps& ops,
                 TFileSystem& fs) {
    TInputFile in(archivePath, fs);
    ListEntries(in, onEntry, ops);
}

void ListEntries(TInputFile& in, const TOnListedEntry& onEntry, TWindowOps& ops) {
    TLister lister(in, ops, onEntry);
    lister.ListGroup(ReadRootPosition(in));
}

void ListArchive(const std::string& archivePath, TWindowOps& ops, TListingForm form,
                 TFileSystem& fs) {
    if (form == TListingForm::Lines || form == TListingForm::Long) {
        ListEntries(
            archivePath,
            [&](const TListedEntry& entry) {
                ops.Log(ListingLine(entry, form == TListingForm::Long));
            },
            ops, fs);
        return;
    }
    if (form == TListingForm::Json) {
        TInputFile in(archivePath, fs);
        TInputFile measure = in.Another(); // the walk keeps its own place in the file
        ListEntries(
            in,
            [&](const TListedEntry& entry) {
                TJsonFacts facts;
                if (const auto kind = FileKindOf(entry))
                    facts.Packed = PackedSize(measure, entry.Offset, entry.Size, *kind);
                ops.Log(JsonLine(entry, facts));
            },
            ops);
        return;
    }
    TInputFile measure(archivePath, fs);
    unsigned damaged = 0;
    ReadEntries(
        archivePath, true,
        [&](const TListedEntry& entry, const TItemContent* content) {
            TJsonFacts facts;
            facts.WithSum = true;
            if (content) {
                facts.Packed = PackedSize(measure, entry.Offset, entry.Size, *FileKindOf(entry));
                facts.Sum = content->Sum;
                damaged += content->Damaged ? 1 : 0;
            }
            ops.Log(JsonLine(entry, facts));
        },
        ops, fs);
    if (damaged > 0 && !ops.Stopped())
        RaiseIncomplete(damaged);
}

} // namespace dorvane
