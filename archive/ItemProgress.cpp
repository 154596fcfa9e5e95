// An item's bar, its share of the run's progress and the front end's events while it is written.
#include "archive/ItemProgress.h"

#include "archive/WindowOps.h"

#include <algorithm>

namespace dorvane {

TItemProgress::TItemProgress(TWindowOps& ops, std::uint32_t size, const TRunShare& share,
                             TItemBar bar)
    : Ops(ops), Size(size), Share(share), Bar(bar == TItemBar::Moves) {
    if (!Bar)
        return;
    Ops.SetProgressMax(Size);
    Ops.SetProgressPos(0);
}

void TItemProgress::Moved(std::uint64_t done, std::uint64_t of) {
    // Both below 2^32: the product fits.
    const std::uint64_t bytes = of == 0 ? 0 : std::uint64_t{Size} * std::min(done, of) / of;
    if (Bar)
        Ops.SetProgressPos(static_cast<std::uint32_t>(bytes));
    // The last step is left to the walk, which counts the item whole.
    if (done >= of || done - Reported < Step)
        return;
    Reported = done;
    if (Share)
        Share(bytes);
    Ops.PumpEvents();
}

void TItemProgress::Finish() {
    if (Bar)
        Ops.SetProgressPos(0);
}

} // namespace dorvane
