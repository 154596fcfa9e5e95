// What an item record of the catalogue is to every pass that reads it: the one set of rules.
#pragma once

#include <cstdint>

namespace dorvane {

struct TItemRec;

// The record's kind as the passes take it; a kind word outside 1..3 is Odd.
enum class TItemKindClass : std::uint8_t { Odd, Stored, Compressed, Group };

struct TItemClass {
    TItemKindClass Kind = TItemKindClass::Odd;
    // Its name holds a ".." component: following it could lead outside the destination, so no
    // pass writes it, enters it or looks for its file. Never set for an odd record, which is
    // passed over before its name is looked at.
    bool Refused = false;

    bool IsGroup() const { return Kind == TItemKindClass::Group; }
    // A group the passes enter: one of a refused name is never entered.
    bool EntersGroup() const { return IsGroup() && !Refused; }
};

TItemClass ClassifyItem(const TItemRec& item);

} // namespace dorvane
