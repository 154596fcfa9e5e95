// The item classifier: what each kind word and name makes of a record.
#include "archive/ItemClass.h"
#include "archive/Catalogue.h"

#include <gtest/gtest.h>

using namespace dorvane;

namespace {

TEST(ClassifyItem, TellsEachRecordAsEveryPassTakesIt) {
    using K = TItemKindClass;
    struct TCase {
        std::uint32_t Kind;
        const char* Name;
        K Class;
        bool Refused;
    };
    const TCase cases[] = {
        {KindStored, "a.txt", K::Stored, false},
        {KindCompressed, "a.txt", K::Compressed, false},
        {KindGroup, "data", K::Group, false},
        {0, "a.txt", K::Odd, false},
        {4, "a.txt", K::Odd, false},
        {0xFFFFFFFF, "a.txt", K::Odd, false},
        // An odd record is passed over before its name is looked at.
        {0, "..", K::Odd, false},
        {4, "../x", K::Odd, false},
        {KindStored, "..", K::Stored, true},
        {KindCompressed, "../x", K::Compressed, true},
        {KindGroup, "a/../b", K::Group, true},
        {KindGroup, "a\\..", K::Group, true},
        // Dots that are not a whole ".." component are a name like any other.
        {KindStored, "...", K::Stored, false},
        {KindStored, "..a", K::Stored, false},
        {KindGroup, ".", K::Group, false},
    };
    for (const TCase& c : cases) {
        TItemRec item;
        item.Kind = c.Kind;
        item.Name = c.Name;
        const TItemClass got = ClassifyItem(item);
        EXPECT_EQ(got.Kind, c.Class) << c.Kind << " " << c.Name;
        EXPECT_EQ(got.Refused, c.Refused) << c.Kind << " " << c.Name;
        EXPECT_EQ(got.IsGroup(), c.Class == K::Group) << c.Kind << " " << c.Name;
        EXPECT_EQ(got.EntersGroup(), c.Class == K::Group && !c.Refused) << c.Kind << " " << c.Name;
    }
}

} // namespace
