// The loop over one group's item records: read, classified and handed to a pass's visitor.
#include "archive/GroupIteration.h"

#include "platform/Checked.h"
#include "platform/ScopeExit.h"

#include <vector>

namespace dorvane {

std::uint32_t TGroupRecord::GroupAddress() const {
    return CheckedAdd(Item.Offset, 4);
}

void TGroupVisitor::Opened(std::uint32_t, const TGroupItems&) {}

void TGroupVisitor::Between() {}

void IterateGroup(TCatalogue& cat, TInputFile& in, std::uint32_t position, TGroupVisitor& visitor,
                  std::initializer_list<std::string*> paths) {
    const TGroupItems items = cat.ReadGroup(in, position);
    visitor.Opened(position, items);
    std::vector<std::size_t> lengths;
    lengths.reserve(paths.size());
    for (const std::string* path : paths)
        lengths.push_back(path->size());
    // Undoes only what was appended: a visitor may lengthen a path but not change what stood there
    // before.
    const auto back = [&] {
        std::size_t at = 0;
        for (std::string* path : paths)
            path->resize(lengths[at++]);
    };
    // Runs on a throw from the visitor as well, so the caller's paths are right again either way.
    const TScopeExit end(back);
    // With First 10 and Total 3 the slots 10 to 12 are visited; an empty group never asks GoesOn.
    for (std::uint32_t i = items.First; i - items.First < items.Total && visitor.GoesOn(); ++i) {
        TGroupRecord record{cat.Item(i), {}, i, i - items.First};
        record.Class = ClassifyItem(record.Item);
        visitor.Visit(record);
        // Done ahead of Between, which so meets the group's own paths.
        back();
        visitor.Between();
    }
}

} // namespace dorvane
