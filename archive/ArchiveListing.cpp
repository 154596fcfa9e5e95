#include "archive/ArchiveListing.h"

#include "archive/Catalogue.h"
#include "archive/WindowOps.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"

#include <cstdio>
#include <string_view>

namespace dorvane {

namespace {

class TLister {
public:
    TLister(TInputFile& in, TWindowOps& ops, bool longForm) : In(in), Ops(ops), Long(longForm) {}

    // Lists the group whose header is at `position`; Path holds its path with its trailing '/'
    // (empty for the root).
    void ListGroup(std::uint32_t position) {
        const TGroupItems items = Cat.ReadGroup(In, position);
        const std::size_t length = Path.size();
        for (std::uint32_t i = items.First; i - items.First < items.Total && !Ops.Stopped(); ++i) {
            // The table grows while sub-groups are read, so the record is copied.
            const TItemRec item = Cat.Item(i);
            Path.resize(length);
            Path += item.Name;
            ListItem(item);
            Ops.PumpEvents();
        }
        Path.resize(length);
    }

private:
    void ListItem(const TItemRec& item) {
        const bool group = item.Kind == KindGroup;
        // An item's address only labels its line: it wraps, as on the walk's lines.
        const std::uint32_t address = item.Offset + 4u;
        if (item.Kind < KindStored || item.Kind > KindGroup) {
            Line(LogTag::Kind, &item.Size, address);
        } else if (HasDotDotComponent(item.Name)) {
            // The walk passes it over and never enters it.
            if (group)
                Path += '/';
            Line(LogTag::Skipped, group ? nullptr : &item.Size, address);
        } else if (!group) {
            Line(item.Kind == KindStored ? LogTag::File : LogTag::Compressed, &item.Size, address);
        } else {
            // Checked as the walk checks a group it enters.
            const std::uint32_t checked = CheckedAdd(item.Offset, 4);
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
