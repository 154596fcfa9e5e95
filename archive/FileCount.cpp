#include "archive/FileCount.h"

#include "archive/Catalogue.h"
#include "archive/PathSelection.h"
#include "archive/WindowOps.h"
#include "platform/Checked.h"
#include "platform/Folder.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/ScopeExit.h"

#include <set>
#include <utility>

namespace dorvane {

namespace {

class TFileCounter {
public:
    TFileCounter(TInputFile& in, TWindowOps& ops, const TPathSelection& selection,
                 const TOnCountedFile& onFile)
        : In(in), Ops(ops), Selection(selection), OnFile(onFile) {}

    // Counts the group whose header is at `position` and every group below it that the walk
    // may enter; false when a stop was asked. `place` is where the group stands to the
    // selection; `holds` is set when anything in it is selected.
    bool CountGroup(std::uint32_t position, const TSelectionPlace& place, bool& holds) {
        if (SincePump >= CountPumpRecords) {
            SincePump = 0;
            Ops.PumpEvents();
        }
        if (Ops.Stopped())
            return false;
        // The groups that hold nothing take no room in the table, and a catalogue may reach one
        // group from many records, level after level: a group found to hold nothing is not
        // read again from the same place, and the count gives up past its own bounds (the walk
        // then finds out for itself, within its table).
        if (++GroupsRead > CountGroupsMax)
            throw RunError(ErrorText::RangeCheck);
        const TGroupItems items = Cat.ReadGroup(In, position);
        RecordsRead += items.Total;
        if (RecordsRead > CountRecordsMax)
            throw RunError(ErrorText::RangeCheck);
        SincePump += items.Total + 1;
        for (std::uint32_t i = items.First; i - items.First < items.Total; ++i) {
            // Not held across the descent: the table grows while sub-groups are read.
            const TItemRec& item = Cat.Item(i);
            TSelectionPlace sub;
            const TPathFit fit = Selection.Judge(place, item.Name, &sub);
            if (fit == TPathFit::Selected)
                holds = true;
            if (item.Kind == KindStored || item.Kind == KindCompressed) {
                if (fit == TPathFit::Selected) {
                    ++Files;
                    Bytes += item.Size;
                    if (OnFile)
                        OnFile(item, CleanRelative(Relative + "/" + item.Name));
                }
            } else if (item.Kind == KindGroup && fit != TPathFit::Outside &&
                       !HasDotDotComponent(item.Name)) {
                const std::uint32_t offset = item.Offset;
                CheckedAdd(offset, 4); // the walk's line for the group needs it
                const std::size_t relativeLength = Relative.size();
                const TScopeExit back([&] { Relative.resize(relativeLength); });
                if (OnFile)
                    Relative = CleanRelative(Relative + "/" + item.Name);
                if (fit == TPathFit::Selected) {
                    bool any = false;
                    if (!CountGroup(offset, sub, any))
                        return false;
                    continue;
                }
                // Holds something until read to its end.
                const std::size_t at = Way.size();
                Way.push_back({});
                auto key = std::make_pair(offset, std::move(sub));
                if (Empty.contains(key)) {
                    Way[at].Holds = false;
                    continue;
                }
                const std::uint32_t groups = Cat.GroupCount(), records = Cat.ItemCount();
                bool any = false;
                if (!CountGroup(offset, key.second, any))
                    return false;
                Way[at].Holds = any;
                Way[at].Below = static_cast<std::uint32_t>(Way.size() - at - 1);
                holds = holds || any;
                // The walk never reads a group that holds nothing: nor do the slots it took,
                // which the walk's table gives to the groups after it.
                if (!any) {
                    Cat.Rewind(groups, records);
                    Empty.insert(std::move(key));
                }
            }
        }
        return true;
    }

    std::uint32_t Files = 0;
    std::uint64_t Bytes = 0;
    std::vector<TWayGroup> Way;

private:
    TInputFile& In;
    TWindowOps& Ops;
    const TPathSelection& Selection;
    const TOnCountedFile& OnFile;
    std::string Relative; // the group at hand below the destination, made only for OnFile
    // Its own table, freed when the count ends, so that the walk's table fills up exactly
    // where it would without the count.
    TCatalogue Cat;
    std::uint32_t SincePump = 0;
    std::uint32_t GroupsRead = 0;
    std::uint64_t RecordsRead = 0;
    // The groups on the way found to hold nothing, by position and place.
    std::set<std::pair<std::uint32_t, TSelectionPlace>> Empty;
};

} // namespace

TFileCount CountFiles(TInputFile& in, TWindowOps& ops, std::uint32_t root,
                      const TPathSelection& selection, const TOnCountedFile& onFile) {
    TFileCount count;
    TFileCounter counter(in, ops, selection, onFile);
    try {
        bool any = false;
        if (counter.CountGroup(root, selection.Root(), any)) {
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
