// A job runner that shares a range of indices between helper threads and the caller.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace dorvane {

// The threads a runner may take, at least 1 and at most `most`: the cores the process may use, or
// fewer where the DORVANE_THREADS environment variable asks for fewer (to measure a run on
// fewer cores).
unsigned UsableCores(unsigned most = 1024);

// Runs a job for every index of a range on helper threads and, as the caller waits for an index
// or joins in, on the calling thread too: unpacking and packing inflate chunks on it, and
// packing compresses them. Each thread is a worker with a number of its own, 0 for the caller,
// that the job is told, so that it can keep what a thread may not share (a compressor) per
// worker. With one thread the caller runs them all. The helpers live as long as the runner and
// sleep between jobs.
class TJobRunner {
public:
    using TJob = std::function<void(std::size_t index, unsigned worker)>;

    // `threads` counts the caller: 1 runs every job on the caller.
    explicit TJobRunner(unsigned threads);
    ~TJobRunner();
    TJobRunner(const TJobRunner&) = delete;
    TJobRunner& operator=(const TJobRunner&) = delete;

    // How many workers run a job, the caller included.
    unsigned Threads() const { return static_cast<unsigned>(Helpers.size()) + 1; }

    // Starts calling job(i, worker) for each i in [0, count) on the helpers; the caller may do
    // other work meanwhile. The job must not throw.
    void Start(std::size_t count, TJob job);
    // Returns when index i of the started job is done, running the indices not yet taken
    // meanwhile, so that no thread waits while there is work.
    void Await(std::size_t i);
    // Takes part in the started job and returns when every index is done. Does nothing when no
    // job is under way.
    void Finish();

private:
    void HelperLoop(unsigned worker);
    void Drain(unsigned worker);
    // Runs index i and tells the caller if it waits for it.
    void Run(std::size_t i, unsigned worker);

    std::mutex Lock;
    std::condition_variable Wake;     // the helpers, for a job or to quit
    std::condition_variable Finished; // the caller, for an index or the helpers' end of a job
    TJob Job;
    bool Started = false;
    std::size_t Count = 0;
    std::atomic<std::size_t> Next{0};
    std::unique_ptr<std::atomic<bool>[]> Done; // per index of the job under way
    std::size_t DoneSize = 0;
    std::size_t Awaited = SIZE_MAX; // the index the caller sleeps for, if any
    unsigned Generation = 0;
    unsigned Busy = 0; // helpers still in the job under way
    bool Quit = false;
    std::vector<std::thread> Helpers;
};

} // namespace dorvane
