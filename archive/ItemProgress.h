// An item's progress while it is written: its bar, its share of the run, the front end's events.
#pragma once

#include <cstdint>
#include <functional>

namespace dorvane {

class TWindowOps;

// Takes how many of the item's bytes the run's progress counts so far, always fewer than its size.
using TRunShare = std::function<void(std::uint64_t bytes)>;

// Whether an item moves the front end's bar while it is written: a raw copy does not, since its
// bytes are not the item's.
enum class TItemBar { Moves, Still };

// What writing one item reports while it goes, so that a large item neither holds up the front
// end nor leaves the run's progress standing: the item's bar, from 0 to its size, after every
// step the writer makes, and every Step bytes the run's share of the item and then the front
// end's events. The item's whole size is the walk's to count once the item is done, so the
// share stays below it. Only on the walk's thread: letting events through may run the front
// end's handlers.
class TItemProgress {
public:
    // Bytes written between two reports: a few tenths of a second on a slow disk, a few
    // milliseconds on a fast one, and nothing at all for the many small items of a run.
    static constexpr std::uint64_t Step = std::uint64_t{4} << 20;

    // The bar set for an item of `size` bytes, at 0, unless it stays `Still`. `share` may be
    // empty: nothing is counted.
    TItemProgress(TWindowOps& ops, std::uint32_t size, const TRunShare& share,
                  TItemBar bar = TItemBar::Moves);
    TItemProgress(const TItemProgress&) = delete;
    TItemProgress& operator=(const TItemProgress&) = delete;

    // `done` of the item's `of` bytes written (a raw copy's own bytes, not the item's size), `of`
    // below 2^32: they stand for as large a share of the item's size.
    void Moved(std::uint64_t done, std::uint64_t of);
    // The item written: its bar back at 0.
    void Finish();

private:
    TWindowOps& Ops;
    std::uint32_t Size;
    const TRunShare& Share;
    bool Bar;
    std::uint64_t Reported = 0; // `done` at the last report
};

} // namespace dorvane
