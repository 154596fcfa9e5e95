// The second thread that writes small files ahead, and the walk's naming of them in order.
#include "archive/WriteBehind.h"

#include "platform/AtomicWait.h"
#include "platform/ScopeExit.h"

#include <algorithm>

namespace dorvane {

namespace {

// The writer is woken when this many files wait for it: waking it costs the system a call, and
// once awake it takes every file waiting.
constexpr std::uint64_t WakeBatch = 16;

} // namespace

TWriteBehind::TWriteBehind() {
    if (std::thread::hardware_concurrency() > 1)
        Writer = std::thread([this] { WriterLoop(); });
}

TWriteBehind::~TWriteBehind() {
    DropAll();
    if (Writer.joinable()) {
        Quit = true;
        WakeWriter();
        Writer.join();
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
            job.Out.emplace(place);
            job.Out->Write(job.Data.data(), job.Data.size());
        }
    } catch (...) {
        job.Out.reset();
        job.Failure = std::current_exception();
    }
    job.State.store(TJob::Written, std::memory_order_release);
    AtomicNotifyOne(job.State);
}

void TWriteBehind::WakeWriter() {
    Wake.fetch_add(1);
    AtomicNotifyOne(Wake);
}

void TWriteBehind::WriterLoop() {
    std::uint64_t next = 0; // the next job to look at, in the order they were started
    for (;;) {
        const unsigned seen = Wake.load();
        if (Quit)
            return;
        // Jobs more than Depth behind the newest are named and their slots reused.
        const std::uint64_t posted = Posted.load(std::memory_order_acquire);
        next = std::max(next, posted > Depth ? posted - Depth : 0);
        while (next < Posted.load(std::memory_order_acquire)) {
            TJob& job = Jobs[next % Depth];
            int queued = TJob::Queued;
            // The walk's thread may have taken it, or stopped writing ahead meanwhile: then
            // the job is left as it was found.
            if (job.State.compare_exchange_strong(queued, TJob::Taken)) {
                if (NoMoreAhead.load())
                    job.State.store(TJob::Queued, std::memory_order_release);
                else
                    Write(job, true);
                AtomicNotifyOne(job.State);
            }
            WriterAt.store(++next, std::memory_order_relaxed);
        }
        Sleeping.store(true);
        if (next < Posted.load() || Quit) { // started while it was going to sleep
            Sleeping.store(false);
            continue;
        }
        AtomicWait(Wake, seen);
        Sleeping.store(false);
    }
}

void TWriteBehind::Start(const TOutputPlace& place, std::span<const std::uint8_t> data,
                         std::uint64_t finalSize, std::exception_ptr failure, std::uint64_t tag) {
    const std::uint64_t seq = Posted.load(std::memory_order_relaxed);
    TJob& job = Jobs[seq % Depth];
    job.Place.emplace(place);
    job.Data.assign(data.begin(), data.end());
    job.FinalSize = finalSize;
    job.Tag = tag;
    job.ReadFailure = std::move(failure);
    job.Failure = nullptr;
    job.Out.reset();
    job.State.store(TJob::Queued, std::memory_order_release);
    Posted.store(seq + 1, std::memory_order_seq_cst);
    const std::uint64_t from = std::max(Named, WriterAt.load(std::memory_order_relaxed));
    if (Writer.joinable() && Sleeping.load() && seq + 1 - from >= WakeBatch)
        WakeWriter();
}

bool TWriteBehind::Holds(std::uint64_t tag) const {
    return Posted.load(std::memory_order_relaxed) > Named && Jobs[Named % Depth].Tag == tag;
}

TWriteBehind::TJob& TWriteBehind::AwaitOldest() {
    TJob& job = Jobs[Named % Depth];
    // Written here, unless the writer has it in hand (then waited for) or is done with it.
    while (!TryWrite(job, false) && Settle(job) != TJob::Written) {
    }
    return job;
}

int TWriteBehind::Settle(TJob& job) noexcept {
    for (;;) {
        // In full order with NoMoreAhead: a job seen here as not begun is one the writer, if it
        // takes it later, sees writing ahead stopped for.
        const int state = job.State.load();
        if (state != TJob::Taken)
            return state;
        AtomicWait(job.State, int(TJob::Taken), std::memory_order_acquire);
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
    return job.Data.size();
}

void TWriteBehind::UnwriteLater() noexcept {
    for (std::uint64_t seq = Named + 1; seq < Posted.load(); ++seq) {
        TJob& job = Jobs[seq % Depth];
        if (Settle(job) == TJob::Queued)
            continue; // not begun
        job.Out.reset();
        job.Failure = nullptr;
        job.State.store(TJob::Queued, std::memory_order_release);
    }
}

void TWriteBehind::DropOldest() noexcept {
    TJob& job = Jobs[Named % Depth];
    // Not begun: dropped unwritten. Begun by the writer: dropped when it is done.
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
