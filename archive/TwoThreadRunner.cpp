// The two-thread job runner: the helper thread's loop and the caller's share of the indices.
#include "archive/TwoThreadRunner.h"

#include "platform/AtomicWait.h"

namespace dorvane {

// Shares one job's indices between a helper thread and the caller: both claim them from the atomic
// Next, so none runs twice. Start publishes the job under Lock, Await watches one index's Done
// flag, and Finish drains the rest and waits until the helper is idle.
TTwoThreadRunner::TTwoThreadRunner() {
    if (std::thread::hardware_concurrency() > 1)
        Helper = std::thread([this] { HelperLoop(); });
}

TTwoThreadRunner::~TTwoThreadRunner() {
    if (!Helper.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Set under Lock, so the helper cannot miss it between testing its condition and going to
        // sleep.
        Quit = true;
    }
    Wake.notify_one();
    Helper.join();
}

void TTwoThreadRunner::Run(std::size_t i) {
    Job(i);
    // Release pairs with the acquire in Await, making the job's results visible there.
    Done[i].store(true, std::memory_order_release);
    AtomicNotifyAll(Done[i]);
}

void TTwoThreadRunner::Drain() {
    for (std::size_t i = Next++; i < Count; i = Next++)
        Run(i);
}

void TTwoThreadRunner::Await(std::size_t i) {
    while (!Done[i].load(std::memory_order_acquire)) {
        if (const std::size_t j = Next++; j < Count)
            Run(j);
        else
            AtomicWait(Done[i], false, std::memory_order_acquire); // the helper has it in hand
    }
}

void TTwoThreadRunner::HelperLoop() {
    unsigned seen = 0;
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        Wake.wait(guard, [&] { return Quit || Generation != seen; });
        if (Quit)
            return;
        seen = Generation;
        guard.unlock();
        Drain();
        guard.lock();
        HelperBusy = false;
        Finished.notify_one();
    }
}

void TTwoThreadRunner::Start(std::size_t count, std::function<void(std::size_t)> job) {
    // Drain reads Job and Count without Lock, so the helper must be idle before they change.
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
        // Set here rather than by the helper, so that a Finish coming before it wakes still waits
        // for it.
        HelperBusy = Helper.joinable() && count > 0;
        wake = HelperBusy;
        if (wake)
            ++Generation;
    }
    if (wake)
        Wake.notify_one();
}

void TTwoThreadRunner::Finish() {
    if (!Started)
        return;
    Drain();
    std::unique_lock<std::mutex> guard(Lock);
    Finished.wait(guard, [&] { return !HelperBusy; });
    Started = false;
    Job = nullptr;
}

} // namespace dorvane
