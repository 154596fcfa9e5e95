// The rules that tell what an item record is: its kind word first, then its name.
#include "archive/ItemClass.h"

#include "archive/Catalogue.h"
#include "platform/Paths.h"

namespace dorvane {

TItemClass ClassifyItem(const TItemRec& item) {
    TItemClass result;
    if (item.Kind < KindStored || item.Kind > KindGroup)
        return result;
    if (item.Kind == KindGroup)
        result.Kind = TItemKindClass::Group;
    else if (item.Kind == KindStored)
        result.Kind = TItemKindClass::Stored;
    else
        result.Kind = TItemKindClass::Compressed;
    result.Refused = HasDotDotComponent(item.Name);
    return result;
}

} // namespace dorvane
