#include "archive/FileCount.h"

#include "archive/Catalogue.h"
#include "archive/WindowOps.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"

namespace dorvane {

namespace {

class TFileCounter {
public:
    TFileCounter(TInputFile& in, TWindowOps& ops) : In(in), Ops(ops) {}

    // Counts the group whose header is at `position` and every group below it that the walk
    // enters; false when a stop was asked.
    bool CountGroup(std::uint32_t position) {
        if (SincePump >= CountPumpRecords) {
            SincePump = 0;
            Ops.PumpEvents();
        }
        if (Ops.Stopped())
            return false;
        const TGroupItems items = Cat.ReadGroup(In, position);
        SincePump += items.Total + 1;
        for (std::uint32_t i = items.First; i - items.First < items.Total; ++i) {
            // Not held across the descent: the table grows while sub-groups are read.
            const TItemRec& item = Cat.Item(i);
            if (item.Kind == KindStored || item.Kind == KindCompressed) {
                ++Files;
                Bytes += item.Size;
            } else if (item.Kind == KindGroup && !HasDotDotComponent(item.Name)) {
                const std::uint32_t offset = item.Offset;
                CheckedAdd(offset, 4); // the walk's line for the group needs it
                if (!CountGroup(offset))
                    return false;
            }
        }
        return true;
    }

    std::uint32_t Files = 0;
    std::uint64_t Bytes = 0;

private:
    TInputFile& In;
    TWindowOps& Ops;
    // Its own table, freed when the count ends, so that the walk's table fills up exactly
    // where it would without the count.
    TCatalogue Cat;
    std::uint32_t SincePump = 0;
};

} // namespace

TRunProgress CountFiles(TInputFile& in, TWindowOps& ops, std::uint32_t root) {
    TRunProgress progress;
    try {
        TFileCounter counter(in, ops);
        if (!counter.CountGroup(root))
            return progress;
        progress.Counted = true;
        progress.FilesTotal = counter.Files;
        progress.BytesTotal = counter.Bytes;
    } catch (const RunError&) {
        // What stopped the count stops the walk too, which reports it where it meets it.
    }
    return progress;
}

} // namespace dorvane
