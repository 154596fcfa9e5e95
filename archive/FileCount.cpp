#include "archive/FileCount.h"

#include "archive/Catalogue.h"
#include "archive/PathSelection.h"
#include "archive/WindowOps.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"

namespace dorvane {

namespace {

class TFileCounter {
public:
    TFileCounter(TInputFile& in, TWindowOps& ops, const TPathSelection& selection)
        : In(in), Ops(ops), Selection(selection) {}

    // Counts the group whose header is at `position` and every group below it that the walk
    // may enter; false when a stop was asked. Path holds the group's path with a trailing '/'
    // (empty for the root); `selected` when the whole group is. `holds` is set when anything
    // in it is selected.
    bool CountGroup(std::uint32_t position, bool selected, bool& holds) {
        if (SincePump >= CountPumpRecords) {
            SincePump = 0;
            Ops.PumpEvents();
        }
        if (Ops.Stopped())
            return false;
        const TGroupItems items = Cat.ReadGroup(In, position);
        SincePump += items.Total + 1;
        const std::size_t length = Path.size();
        for (std::uint32_t i = items.First; i - items.First < items.Total; ++i) {
            // Not held across the descent: the table grows while sub-groups are read.
            const TItemRec& item = Cat.Item(i);
            Path.resize(length);
            Path += item.Name;
            const TPathFit fit = selected ? TPathFit::Selected : Selection.Judge(Path);
            if (fit == TPathFit::Selected)
                holds = true;
            if (item.Kind == KindStored || item.Kind == KindCompressed) {
                if (fit == TPathFit::Selected) {
                    ++Files;
                    Bytes += item.Size;
                }
            } else if (item.Kind == KindGroup && fit != TPathFit::Outside &&
                       !HasDotDotComponent(item.Name)) {
                const std::uint32_t offset = item.Offset;
                CheckedAdd(offset, 4); // the walk's line for the group needs it
                Path += '/';
                if (fit == TPathFit::Selected) {
                    bool any = false;
                    if (!CountGroup(offset, true, any))
                        return false;
                    continue;
                }
                // Holds something until read to its end.
                const std::size_t at = Way.size();
                Way.push_back({});
                const std::uint32_t groups = Cat.GroupCount(), records = Cat.ItemCount();
                bool any = false;
                if (!CountGroup(offset, false, any))
                    return false;
                Way[at].Holds = any;
                Way[at].Below = static_cast<std::uint32_t>(Way.size() - at - 1);
                holds = holds || any;
                // The walk never reads a group that holds nothing: nor do the slots it took,
                // which the walk's table gives to the groups after it.
                if (!any)
                    Cat.Rewind(groups, records);
            }
        }
        Path.resize(length);
        return true;
    }

    std::uint32_t Files = 0;
    std::uint64_t Bytes = 0;
    std::vector<TWayGroup> Way;

private:
    TInputFile& In;
    TWindowOps& Ops;
    const TPathSelection& Selection;
    std::string Path;
    // Its own table, freed when the count ends, so that the walk's table fills up exactly
    // where it would without the count.
    TCatalogue Cat;
    std::uint32_t SincePump = 0;
};

} // namespace

TFileCount CountFiles(TInputFile& in, TWindowOps& ops, std::uint32_t root,
                      const TPathSelection& selection) {
    TFileCount count;
    TFileCounter counter(in, ops, selection);
    try {
        bool any = false;
        if (counter.CountGroup(root, selection.All(), any)) {
            count.Progress.Counted = true;
            count.Progress.FilesTotal = counter.Files;
            count.Progress.BytesTotal = counter.Bytes;
        }
    } catch (const RunError&) {
        // What stopped the count stops the walk too, which reports it where it meets it.
    }
    count.Way = std::move(counter.Way);
    return count;
}

} // namespace dorvane
