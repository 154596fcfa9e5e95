// The catalogue of an archive run: its group headers and item records, read and numbered.
#pragma once

#include "platform/AnsiNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

class TInputFile;
class TByteReader;

inline constexpr std::uint32_t MaxGroups = 1000;
inline constexpr std::uint32_t MaxItems = 100000;
inline constexpr std::size_t GroupHeaderSize = 12;
inline constexpr std::size_t ItemRecordSize = 158;
inline constexpr std::size_t NameFieldSize = 63;
// Where an item record's fields lie in it, for what rewrites records in place: the size, the
// name and the second name, the kind and the data's position.
inline constexpr std::size_t RecordSizeAt = 4, RecordNameAt = 8, RecordSecondNameAt = 71,
                             RecordKindAt = 134, RecordOffsetAt = 150;

enum TItemKind : std::uint32_t { KindStored = 1, KindCompressed = 2, KindGroup = 3 };

struct TGroupRec {
    std::uint32_t Word0 = 0;
    std::uint32_t ItemTotal = 0;
    std::uint32_t Word2 = 0;
};

// Where one group's item records went in the table: slots First to First + Total - 1.
struct TGroupItems {
    std::uint32_t First = 0;
    std::uint32_t Total = 0;
};

struct TItemRec {
    std::uint32_t Word0 = 0;
    std::uint32_t Size = 0;
    std::string Name;  // UTF-8
    std::string Name2; // UTF-8
    std::uint32_t Kind = 0;
    std::uint32_t Word138 = 0;
    std::uint32_t Word142 = 0;
    std::uint32_t Word146 = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Word154 = 0;
};

// The group headers and item records read during one archive run, numbered from 1 in the
// order they were read. Emptied at the start of every run.
class TCatalogue {
public:
    void Clear();
    std::uint32_t GroupCount() const { return static_cast<std::uint32_t>(Groups.size()); }
    std::uint32_t ItemCount() const { return static_cast<std::uint32_t>(Items.size()); }
    const TGroupRec& Group(std::uint32_t slot) const { return Groups.at(slot - 1); }
    const TItemRec& Item(std::uint32_t slot) const { return Items.at(slot - 1); }

    // Each takes the next slot ("Range check error" when the table is full, before anything is
    // read) and reads its record strictly at the file's current position.
    const TGroupRec& ReadGroupHeader(TInputFile& in);
    const TItemRec& ReadItem(TInputFile& in);
    // Reads `count` consecutive item records.
    void ReadItems(TInputFile& in, std::uint32_t count);
    // Reads the group whose header is at `position` and its item records; an item total of
    // 2^31 or more is a "Range check error" before any record is read.
    TGroupItems ReadGroup(TInputFile& in, std::uint32_t position);

    // Forgets every record read since the table held `groups` group headers and `items` item
    // records, their slots taken again by the next ones read.
    void Rewind(std::uint32_t groups, std::uint32_t items);

    // A 63-byte name field: the bytes before the first NUL, decoded to UTF-8.
    std::string ReadFixedName(TByteReader& record);

private:
    std::vector<TGroupRec> Groups;
    std::vector<TItemRec> Items;
    TAnsiDecoder Decoder;
};

// The root group's position, from the archive's first word. Its address (the position plus 4)
// labels the root's line, so it must not overflow.
std::uint32_t ReadRootPosition(TInputFile& in);

} // namespace dorvane
