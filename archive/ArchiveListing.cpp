// The listing of an archive's catalogue, line by line, that writes nothing.
#include "archive/ArchiveListing.h"

#include "archive/Catalogue.h"
#include "archive/GroupIteration.h"
#include "archive/WindowOps.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"

#include <cstdio>
#include <string_view>

namespace dorvane {

namespace {

class TLister final : public TGroupVisitor {
public:
    TLister(TInputFile& in, TWindowOps& ops, bool longForm) : In(in), Ops(ops), Long(longForm) {}

    // Lists the group whose header is at `position`; Path holds its path with its trailing '/'
    // (empty for the root).
    void ListGroup(std::uint32_t position) { IterateGroup(Cat, In, position, *this, {&Path}); }

    bool GoesOn() override { return !Ops.Stopped(); }
    void Between() override { Ops.PumpEvents(); }
    void Visit(const TGroupRecord& record) override {
        Path += record.Item.Name;
        ListItem(record);
    }

private:
    void ListItem(const TGroupRecord& record) {
        const TItemRec& item = record.Item;
        const bool group = record.Class.IsGroup();
        // An item's address only labels its line: it wraps, as on the walk's lines.
        const std::uint32_t address = item.Offset + 4u;
        if (record.Class.Kind == TItemKindClass::Odd) {
            Line(LogTag::Kind, &item.Size, address);
        } else if (record.Class.Refused) {
            // The walk passes it over and never enters it.
            if (group)
                Path += '/';
            Line(LogTag::Skipped, group ? nullptr : &item.Size, address);
        } else if (!group) {
            Line(record.Class.Kind == TItemKindClass::Stored ? LogTag::File : LogTag::Compressed,
                 &item.Size, address);
        } else {
            const std::uint32_t checked = record.GroupAddress();
            Path += '/';
            Line(LogTag::Group, nullptr, checked);
            ListGroup(item.Offset);
        }
    }

    // tag, [size or "-", address,] path: one space between each.
    void Line(std::string_view tag, const std::uint32_t* size, std::uint32_t address) {
        std::string line(tag);
        line += ' ';
        if (Long) {
            line += size ? std::to_string(*size) : std::string("-");
            char hex[16];
            std::snprintf(hex, sizeof hex, " %08X ", static_cast<unsigned>(address));
            line += hex;
        }
        line += ShownText(Path);
        Ops.Log(line);
    }

    TInputFile& In;
    TWindowOps& Ops;
    const bool Long;
    TCatalogue Cat;
    std::string Path;
};

} // namespace

void ListArchive(const std::string& archivePath, TWindowOps& ops, bool longForm, TFileSystem& fs) {
    TInputFile in(archivePath, fs);
    TLister lister(in, ops, longForm);
    lister.ListGroup(ReadRootPosition(in));
}

} // namespace dorvane
