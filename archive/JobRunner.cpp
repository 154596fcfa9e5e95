// The job runner: the helpers' loop and the caller's share of the indices.
#include "archive/JobRunner.h"

#include "platform/Processors.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace dorvane {

unsigned UsableCores(unsigned most) {
    unsigned cores = ProcessorsAvailable();
    if (const char* asked = std::getenv("DORVANE_THREADS")) {
        // Only a plain positive count is taken; anything else leaves every core in use.
        const std::string text(asked);
        if (!text.empty() && text.size() < 5 &&
            std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }) &&
            std::stoul(text) > 0)
            cores = std::min(cores, static_cast<unsigned>(std::stoul(text)));
    }
    return std::min(cores, std::max(1u, most));
}

TJobRunner::TJobRunner(unsigned threads) {
    // Numbers start at 1, as 0 is the caller; 0 or 1 threads makes no helper.
    for (unsigned worker = 1; worker < threads; ++worker)
        Helpers.emplace_back([this, worker] { HelperLoop(worker); });
}

TJobRunner::~TJobRunner() {
    {
        std::lock_guard<std::mutex> guard(Lock);
        Quit = true;
    }
    Wake.notify_all();
    for (std::thread& helper : Helpers)
        helper.join();
}

void TJobRunner::Run(std::size_t i, unsigned worker) {
    Job(i, worker);
    bool waited = false;
    {
        // The flag is set and Awaited read under one lock, which Await holds from naming its index
        // until it sleeps: either Await sees the flag or this sees the index, so no wake-up is
        // lost.
        std::lock_guard<std::mutex> guard(Lock);
        Done[i].store(true, std::memory_order_release);
        waited = Awaited == i;
    }
    if (waited)
        Finished.notify_all();
}

void TJobRunner::Drain(unsigned worker) {
    for (std::size_t i = Next++; i < Count; i = Next++)
        Run(i, worker);
}

// The index must be below the started count. With Next at 3, Await(5) runs 3, 4 and 5 here unless
// helpers take some; if a helper holds 5, later indices are run before sleeping.
void TJobRunner::Await(std::size_t i) {
    while (!Done[i].load(std::memory_order_acquire)) {
        if (const std::size_t j = Next++; j < Count) {
            Run(j, 0);
            continue;
        }
        // A helper has it in hand.
        std::unique_lock<std::mutex> guard(Lock);
        Awaited = i;
        Finished.wait(guard, [&] { return Done[i].load(std::memory_order_acquire); });
        Awaited = SIZE_MAX;
    }
}

void TJobRunner::HelperLoop(unsigned worker) {
    unsigned seen = 0;
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        Wake.wait(guard, [&] { return Quit || Generation != seen; });
        if (Quit)
            return;
        seen = Generation;
        guard.unlock();
        Drain(worker);
        guard.lock();
        // Every helper counts itself out, even one that found no index left, so none can still be
        // reading Job when Start replaces it.
        if (--Busy == 0)
            Finished.notify_all();
    }
}

void TJobRunner::Start(std::size_t count, TJob job) {
    Finish();
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Job = std::move(job);
        Count = count;
        if (DoneSize < count) {
            Done = std::make_unique<std::atomic<bool>[]>(count);
            DoneSize = count;
        }
        for (std::size_t i = 0; i < count; ++i)
            Done[i].store(false, std::memory_order_relaxed);
        Next = 0;
        Started = true;
        wake = !Helpers.empty() && count > 0;
        Busy = wake ? static_cast<unsigned>(Helpers.size()) : 0;
        if (wake)
            ++Generation;
    }
    if (wake)
        Wake.notify_all();
}

void TJobRunner::Finish() {
    if (!Started)
        return;
    // The indices may all be taken while helpers still run the last ones, hence the wait that
    // follows.
    Drain(0);
    std::unique_lock<std::mutex> guard(Lock);
    Finished.wait(guard, [&] { return Busy == 0; });
    Started = false;
    Job = nullptr;
}

} // namespace dorvane
