/*
 * Runs a job for each index below a count on the calling thread and at most one helper. Start
 * publishes the job and wakes the helper, and both draw indices from Next, the caller once it
 * reaches Finish. Start and Finish belong to one thread, as Started is read without the lock.
 */
#include "archive/InflateHelper.h"

namespace dorvane {

TInflateHelper::TInflateHelper() {
    if (std::thread::hardware_concurrency() > 1)
        Helper = std::thread([this] { HelperLoop(); });
}

TInflateHelper::~TInflateHelper() {
    if (!Helper.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Quit = true;
    }
    Wake.notify_one();
    Helper.join();
}

void TInflateHelper::Drain() {
    for (std::size_t i = Next++; i < Count; i = Next++)
        Job(i);
}

void TInflateHelper::HelperLoop() {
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

void TInflateHelper::Start(std::size_t count, std::function<void(std::size_t)> job) {
    // Drain reads Job and Count without the lock, so they may change only while the helper is
    // idle.
    Finish();
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Job = std::move(job);
        Count = count;
        Next = 0;
        Started = true;
        // Set here, not by the helper, so that Finish waits even for one that has not woken yet.
        HelperBusy = Helper.joinable() && count > 0;
        wake = HelperBusy;
        if (wake)
            ++Generation;
    }
    if (wake)
        Wake.notify_one();
}

void TInflateHelper::Finish() {
    if (!Started)
        return;
    Drain();
    std::unique_lock<std::mutex> guard(Lock);
    Finished.wait(guard, [&] { return !HelperBusy; });
    Started = false;
    Job = nullptr;
}

} // namespace dorvane
