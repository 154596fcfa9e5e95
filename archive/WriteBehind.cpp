// The threads that write small files ahead, and the walk's naming of them in order.
#include "archive/WriteBehind.h"

#include "archive/JobRunner.h"
#include "platform/AtomicWait.h"
#include "platform/ScopeExit.h"

#include <algorithm>
#include <cstring>

namespace dorvane {

namespace {

// The writers are woken when this many files wait for them: waking them costs the system a
// call, and once awake they take every file waiting.
constexpr std::uint64_t WakeBatch = 16;

} // namespace

TWriteBehind::TWriteBehind() {
    const unsigned writers = UsableCores(MostWriters + 1) - 1;
    for (unsigned i = 0; i < writers; ++i)
        Writers.emplace_back([this] { WriterLoop(); });
}

TWriteBehind::~TWriteBehind() {
    DropAll();
    if (!Writers.empty()) {
        Quit = true;
        Wake.fetch_add(1);
        AtomicNotifyAll(Wake);
        for (std::thread& writer : Writers)
            writer.join();
    }
}

bool TWriteBehind::TryWrite(TJob& job, bool ahead) noexcept {
    int queued = TJob::Queued;
    if (!job.State.compare_exchange_strong(queued, TJob::Taken, std::memory_order_acquire))
        return false;
    Write(job, ahead);
    return true;
}

void TWriteBehind::Write(TJob& job, bool ahead) noexcept {
    job.Ahead = ahead;
    try {
        if (!job.ReadFailure) {
            TOutputPlace place = *job.Place;
            place.Ahead = ahead;
            if (job.Count < TInputFile::BufferSize) {
                // Read first: a file whose data cannot be read is not made at all.
                if (job.In != nullptr)
                    ReadData(job, 0, job.Count);
                if (!job.ReadFailure) {
                    job.Out.emplace(place);
                    job.Out->Write(job.Data.get(), job.Read);
                }
            } else {
                job.Out.emplace(place);
                CopyData(job);
            }
        }
    } catch (...) {
        job.Out.reset();
        job.Failure = std::current_exception();
    }
    Finish(job, TJob::Written);
}

std::size_t TWriteBehind::ReadData(TJob& job, std::size_t from, std::size_t count) noexcept {
    try {
        const std::size_t got = job.In->ReadAt(job.At + from, job.Buffer(count), count);
        job.Read = from + got;
        return got;
    } catch (...) {
        job.ReadFailure = std::current_exception();
        return 0;
    }
}

std::uint8_t* TWriteBehind::TJob::Buffer(std::size_t count) {
    if (Room < count) {
        Data = std::make_unique_for_overwrite<std::uint8_t[]>(count);
        Room = count;
    }
    return Data.get();
}

void TWriteBehind::CopyData(TJob& job) {
    // Inside the system where it copies file to file; the rest through a buffer.
    job.Read = job.Out->AppendInSystem(*job.In, job.At, job.Count);
    while (job.Read < job.Count && !job.ReadFailure) {
        const std::size_t from = job.Read;
        const std::size_t got =
            ReadData(job, from, std::min(job.Count - from, TInputFile::BufferSize));
        if (got == 0)
            break; // the input ends here, or cannot be read
        job.Out->Write(job.Data.get(), got);
    }
}

void TWriteBehind::Finish(TJob& job, int state) noexcept {
    // A wake-up costs a system call: only a waiter gets one.
    if (job.State.exchange(state, std::memory_order_acq_rel) == TJob::Awaited)
        AtomicNotifyAll(job.State);
}

void TWriteBehind::WakeWriters() {
    // One at a time: a writer that finds more waiting wakes the next itself, so that the walk's
    // thread pays for one wake-up, not one for every writer.
    Wake.fetch_add(1);
    AtomicNotifyOne(Wake);
}

bool TWriteBehind::WriteNext() noexcept {
    std::uint64_t seq = Claimed.load();
    for (;;) {
        // Jobs more than Depth behind the newest are named and their slots reused.
        const std::uint64_t posted = Posted.load(std::memory_order_acquire);
        const std::uint64_t from = std::max(seq, posted > Depth ? posted - Depth : 0);
        if (from >= posted)
            return false;
        if (Claimed.compare_exchange_weak(seq, from + 1)) {
            seq = from;
            break;
        }
    }
    // The walk's thread may have taken it, or stopped writing ahead meanwhile: then the job is
    // left as it was found. A slot reused meanwhile holds a later job, written ahead all the same.
    TJob& job = Jobs[seq % Depth];
    int queued = TJob::Queued;
    if (job.State.compare_exchange_strong(queued, TJob::Taken)) {
        if (NoMoreAhead.load())
            Finish(job, TJob::Queued);
        else
            Write(job, true);
    }
    return true;
}

void TWriteBehind::WriterLoop() {
    for (;;) {
        const unsigned seen = Wake.load();
        if (Quit)
            return;
        while (WriteNext())
            if (Sleepers.load() > 0 &&
                Posted.load(std::memory_order_relaxed) - Claimed.load() >= WakeBatch)
                WakeWriters();
        Sleepers.fetch_add(1);
        if (Claimed.load() < Posted.load() || Quit) { // started while it was going to sleep
            Sleepers.fetch_sub(1);
            continue;
        }
        AtomicWait(Wake, seen);
        Sleepers.fetch_sub(1);
    }
}

void TWriteBehind::Start(const TOutputPlace& place, const TInputFile& in, std::uint64_t at,
                         std::size_t count, std::uint64_t finalSize, std::exception_ptr failure,
                         std::uint64_t tag) {
    TJob& job = Jobs[Posted.load(std::memory_order_relaxed) % Depth];
    job.In = &in;
    job.At = at;
    job.Count = count;
    job.Read = 0;
    Post(job, place, finalSize, std::move(failure), tag);
}

void TWriteBehind::Start(const TOutputPlace& place, std::span<const std::uint8_t> data,
                         std::uint64_t finalSize, std::uint64_t tag) {
    TJob& job = Jobs[Posted.load(std::memory_order_relaxed) % Depth];
    if (!data.empty())
        std::memcpy(job.Buffer(data.size()), data.data(), data.size());
    job.In = nullptr;
    job.Count = job.Read = data.size();
    Post(job, place, finalSize, nullptr, tag);
}

void TWriteBehind::Post(TJob& job, const TOutputPlace& place, std::uint64_t finalSize,
                        std::exception_ptr failure, std::uint64_t tag) {
    job.Place.emplace(place);
    job.FinalSize = finalSize;
    job.Tag = tag;
    job.ReadFailure = std::move(failure);
    job.Failure = nullptr;
    job.Out.reset();
    job.State.store(TJob::Queued, std::memory_order_release);
    Posted.store(Posted.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
    WakeWritersFor(WakeBatch);
}

void TWriteBehind::WakeForRest() {
    // One file the walk's thread writes itself as soon as a writer would.
    WakeWritersFor(2);
}

void TWriteBehind::WakeWritersFor(std::uint64_t least) {
    const std::uint64_t posted = Posted.load(std::memory_order_relaxed);
    const std::uint64_t from = std::max(Named, Claimed.load(std::memory_order_relaxed));
    if (Sleepers.load() > 0 && posted - std::min(from, posted) >= least)
        WakeWriters();
}

bool TWriteBehind::Holds(std::uint64_t tag) const {
    return Posted.load(std::memory_order_relaxed) > Named && Jobs[Named % Depth].Tag == tag;
}

TWriteBehind::TJob& TWriteBehind::AwaitOldest() {
    TJob& job = Jobs[Named % Depth];
    // Written here, unless a writer has it in hand or is done with it. While a writer has it,
    // the files after it are written here rather than waited for; with none left to write, the
    // walk's thread sleeps until it is done.
    while (!TryWrite(job, false)) {
        if (job.State.load() == TJob::Written || (!WriteOneLater() && Settle(job) == TJob::Written))
            break;
    }
    return job;
}

bool TWriteBehind::WriteOneLater() noexcept {
    if (NoMoreAhead.load(std::memory_order_relaxed)) // this thread's own
        return false;
    const std::uint64_t posted = Posted.load(std::memory_order_relaxed);
    for (std::uint64_t seq = Named + 1; seq < posted; ++seq)
        if (TryWrite(Jobs[seq % Depth], true))
            return true;
    return false;
}

int TWriteBehind::Settle(TJob& job) noexcept {
    for (;;) {
        // In full order with NoMoreAhead: a job seen here as not begun is one a writer, if it
        // takes it later, sees writing ahead stopped for.
        int state = job.State.load();
        if (state == TJob::Taken && !job.State.compare_exchange_strong(state, TJob::Awaited))
            continue; // finished meanwhile
        if (state != TJob::Taken && state != TJob::Awaited)
            return state;
        AtomicWait(job.State, int(TJob::Awaited), std::memory_order_acquire);
    }
}

void TWriteBehind::Release(TJob& job) noexcept {
    job.Out.reset();
    job.Place.reset(); // its folder may close once the file is named
    job.ReadFailure = nullptr;
    job.Failure = nullptr;
    ++Named;
}

std::uint64_t TWriteBehind::Commit() {
    TJob& job = AwaitOldest();
    // The slot is free again whatever happens below; a file not named is dropped with it.
    const TScopeExit release([&] { Release(job); });
    if (job.ReadFailure)
        std::rethrow_exception(job.ReadFailure);
    if (job.Failure && (job.Ahead || Posted.load() > Named + 1)) {
        // The cause may lie with the files after it (the disk's room, the handles they hold),
        // or, met ahead of its turn, be one a file may only meet at its turn: it is met again
        // now, with nothing after it open.
        NoMoreAhead = true;
        UnwriteLater();
        job.Failure = nullptr;
        job.State.store(TJob::Taken, std::memory_order_relaxed); // this thread's alone
        Write(job, false);
    }
    if (job.Failure)
        std::rethrow_exception(job.Failure);
    job.Out->Commit(job.FinalSize);
    return job.Read;
}

void TWriteBehind::UnwriteLater() noexcept {
    for (std::uint64_t seq = Named + 1; seq < Posted.load(); ++seq) {
        TJob& job = Jobs[seq % Depth];
        if (Settle(job) == TJob::Queued)
            continue; // not begun
        job.Out.reset();
        job.Failure = nullptr;
        job.State.store(TJob::Queued, std::memory_order_release); // settled: nobody waits
    }
}

void TWriteBehind::DropOldest() noexcept {
    TJob& job = Jobs[Named % Depth];
    // Not begun: dropped unwritten. Begun by a writer: dropped when it is done.
    for (int queued = TJob::Queued; !job.State.compare_exchange_strong(queued, TJob::Written);
         queued = TJob::Queued)
        if (Settle(job) == TJob::Written)
            break;
    Release(job);
}

void TWriteBehind::DropAll() noexcept {
    while (Posted.load() > Named)
        DropOldest();
}

} // namespace dorvane
