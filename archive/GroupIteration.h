// The one loop over a group's item records that the walk, the count, the listing and repack share.
#pragma once

#include "archive/Catalogue.h"
#include "archive/ItemClass.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace dorvane {

class TInputFile;

// One record of the group being iterated, as its visitor is handed it.
struct TGroupRecord {
    // A copy: the table grows, and may move, while the visitor reads sub-groups.
    TItemRec Item;
    TItemClass Class;
    std::uint32_t Slot = 0;  // in the catalogue's table
    std::uint32_t Index = 0; // within its group, from 0

    // The address of the group this record leads to, checked ("Range check error") as every pass
    // checks a group before it enters it: the group's line is labelled with it.
    std::uint32_t GroupAddress() const;
};

// What one pass does with the records of one group.
class TGroupVisitor {
public:
    virtual ~TGroupVisitor() = default;
    // Once the group's header and records are read, before any record is visited.
    virtual void Opened(std::uint32_t position, const TGroupItems& items);
    // Asked before each record: false ends the group there (a stop).
    virtual bool GoesOn() = 0;
    virtual void Visit(const TGroupRecord& record) = 0;
    // After each record visited.
    virtual void Between();
};

// Reads the group whose header is at `position` (TCatalogue::ReadGroup) and hands each of its
// records, classified, to `visitor` in order. The visitor grows `paths` by a record's name as it
// needs; each is brought back to its length at the group's start after every record and when
// the group ends.
void IterateGroup(TCatalogue& cat, TInputFile& in, std::uint32_t position, TGroupVisitor& visitor,
                  std::initializer_list<std::string*> paths);

} // namespace dorvane
