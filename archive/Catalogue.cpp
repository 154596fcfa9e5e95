// Reading group headers, item records and the root position through the bounds-checked reader.
#include "archive/Catalogue.h"

#include "platform/ByteReader.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/RunError.h"

#include <algorithm>
#include <array>

namespace dorvane {

void TCatalogue::Clear() {
    Groups.clear();
    Items.clear();
}

// The std::min lets either table only shrink: a count above what is held leaves that table as it
// is, where a bare resize would append blank records.
void TCatalogue::Rewind(std::uint32_t groups, std::uint32_t items) {
    Groups.resize(std::min<std::size_t>(Groups.size(), groups));
    Items.resize(std::min<std::size_t>(Items.size(), items));
}

// The reference points into Groups, so a later header that makes the vector grow leaves it
// dangling; ReadGroup copies ItemTotal out at once.
const TGroupRec& TCatalogue::ReadGroupHeader(TInputFile& in) {
    CheckedSlot(std::uint64_t(GroupCount()) + 1, MaxGroups);
    std::array<std::uint8_t, GroupHeaderSize> bytes;
    in.ReadStrict(bytes.data(), bytes.size());
    TByteReader record(bytes);
    TGroupRec group;
    group.Word0 = record.Word();
    group.ItemTotal = record.Word();
    group.Word2 = record.Word();
    Groups.push_back(group);
    return Groups.back();
}

std::string TCatalogue::ReadFixedName(TByteReader& record) {
    // Takes all 63 bytes however short the name is, so the next field starts in the right place; a
    // field without a NUL is decoded whole.
    auto field = record.Take(NameFieldSize);
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return Decoder.Decode(field.first(static_cast<std::size_t>(end - field.begin())));
}

const TItemRec& TCatalogue::ReadItem(TInputFile& in) {
    CheckedSlot(std::uint64_t(ItemCount()) + 1, MaxItems);
    // Records are read through the input's buffer, which returns fewer bytes only at the end.
    auto bytes = in.Take(ItemRecordSize);
    if (bytes.size() < ItemRecordSize)
        throw RunError(ErrorText::ReadBeyondEof);
    TByteReader record(bytes);
    TItemRec item;
    // The reads must follow the record's layout: 4 + 4 + 63 + 63 puts Kind at 134, and four words
    // on Offset is at 150.
    item.Word0 = record.Word();
    item.Size = record.Word();
    item.Name = ReadFixedName(record);
    item.Name2 = ReadFixedName(record);
    item.Kind = record.Word();
    item.Word138 = record.Word();
    item.Word142 = record.Word();
    item.Word146 = record.Word();
    item.Offset = record.Word();
    item.Word154 = record.Word();
    // Added only once fully decoded, so a short record takes no slot.
    Items.push_back(std::move(item));
    return Items.back();
}

void TCatalogue::ReadItems(TInputFile& in, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        ReadItem(in);
}

TGroupItems TCatalogue::ReadGroup(TInputFile& in, std::uint32_t position) {
    in.Seek(position);
    TGroupItems items;
    items.Total = CheckedBelow2G(ReadGroupHeader(in).ItemTotal);
    // Set before the records are read: with 7 items held and a total of 3, First is 8 and the
    // slots are 8 to 10.
    items.First = ItemCount() + 1;
    ReadItems(in, items.Total);
    return items;
}

std::uint32_t ReadRootPosition(TInputFile& in) {
    in.Seek(0);
    const std::uint32_t root = in.ReadWord();
    // Called for its check alone; the sum is dropped.
    CheckedAdd(root, 4);
    return root;
}

} // namespace dorvane
