// The count of the files and bytes a walk will reach, read ahead of the walk in a table of its own.
#include "archive/FileCount.h"

#include "archive/Catalogue.h"
#include "archive/GroupIteration.h"
#include "archive/PathSelection.h"
#include "archive/WindowOps.h"
#include "platform/Folder.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"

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
        if (Ops.Stopped()) {
            StopSeen = true;
            return false;
        }
        // The groups that hold nothing take no room in the table, and a catalogue may reach one
        // group from many records, level after level: a group found to hold nothing is not
        // read again from the same place, and the count gives up past its own bounds (the walk
        // then finds out for itself, within its table).
        if (++GroupsRead > CountGroupsMax)
            throw RunError(ErrorText::RangeCheck);
        TGroupCount group(*this, place, holds);
        IterateGroup(Cat, In, position, group, {&Relative});
        return !StopSeen;
    }

    std::uint32_t Files = 0;
    std::uint64_t Bytes = 0;
    std::vector<TWayGroup> Way;

private:
    // The count of one group's records.
    class TGroupCount final : public TGroupVisitor {
    public:
        TGroupCount(TFileCounter& counter, const TSelectionPlace& place, bool& holds)
            : Counter(counter), Place(place), Holds(holds) {}
        void Opened(std::uint32_t, const TGroupItems& items) override { Counter.Bound(items); }
        // Once a stop is seen below, the count unwinds.
        bool GoesOn() override { return !Counter.StopSeen; }
        void Visit(const TGroupRecord& record) override {
            Counter.CountRecord(record, Place, Holds);
        }

    private:
        TFileCounter& Counter;
        const TSelectionPlace& Place;
        bool& Holds;
    };

    void Bound(const TGroupItems& items) {
        RecordsRead += items.Total;
        if (RecordsRead > CountRecordsMax)
            throw RunError(ErrorText::RangeCheck);
        SincePump += items.Total + 1;
    }

    void CountRecord(const TGroupRecord& record, const TSelectionPlace& place, bool& holds) {
        const TItemRec& item = record.Item;
        TSelectionPlace sub;
        const TPathFit fit = Selection.Judge(place, item.Name, &sub);
        if (fit == TPathFit::Selected)
            holds = true;
        const TItemKindClass kind = record.Class.Kind;
        // A file of a refused name is counted too: the walk passes it over as done.
        if (kind == TItemKindClass::Stored || kind == TItemKindClass::Compressed) {
            if (fit == TPathFit::Selected)
                CountFile(item);
        } else if (record.Class.EntersGroup() && fit != TPathFit::Outside) {
            CountSubGroup(record, fit, std::move(sub), holds);
        }
    }

    void CountFile(const TItemRec& item) {
        ++Files;
        Bytes += item.Size;
        if (OnFile)
            OnFile(item, CleanRelative(Relative + "/" + item.Name));
    }

    void CountSubGroup(const TGroupRecord& record, TPathFit fit, TSelectionPlace sub, bool& holds) {
        const std::uint32_t offset = record.Item.Offset;
        record.GroupAddress(); // the walk's line for the group needs it
        if (OnFile)
            Relative = CleanRelative(Relative + "/" + record.Item.Name);
        if (fit == TPathFit::Selected) {
            bool any = false;
            CountGroup(offset, sub, any);
            return;
        }
        CountWayGroup(offset, std::move(sub), holds);
    }

    // A group on the way to a selected path: what its walk will meet below it is noted in Way.
    void CountWayGroup(std::uint32_t offset, TSelectionPlace sub, bool& holds) {
        // Holds something until read to its end.
        const std::size_t at = Way.size();
        Way.push_back({});
        auto key = std::make_pair(offset, std::move(sub));
        if (EmptyWayGroups.contains(key)) {
            Way[at].Holds = false;
            return;
        }
        const std::uint32_t groups = Cat.GroupCount(), records = Cat.ItemCount();
        bool any = false;
        if (!CountGroup(offset, key.second, any))
            return;
        Way[at].Holds = any;
        Way[at].Below = static_cast<std::uint32_t>(Way.size() - at - 1);
        holds = holds || any;
        // The walk never reads a group that holds nothing: nor do the slots it took, which the
        // walk's table gives to the groups after it.
        if (!any) {
            Cat.Rewind(groups, records);
            EmptyWayGroups.insert(std::move(key));
        }
    }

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
    bool StopSeen = false; // a stop was asked: the count ends uncounted
    // The groups on the way found to hold nothing, by position and place.
    std::set<std::pair<std::uint32_t, TSelectionPlace>> EmptyWayGroups;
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
