// A job runner that shares a range of indices between one helper thread and the caller.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace dorvane {

// Runs a job for every index of a range on one helper thread and, as the caller waits for an
// index or joins in, on the calling thread too: unpacking and packing inflate chunks on it.
// Without a second core the caller runs them all.
class TTwoThreadRunner {
public:
    TTwoThreadRunner();
    ~TTwoThreadRunner();
    TTwoThreadRunner(const TTwoThreadRunner&) = delete;
    TTwoThreadRunner& operator=(const TTwoThreadRunner&) = delete;

    // Starts calling job(i) for each i in [0, count) on the helper; the caller may do other work
    // meanwhile. The job must not throw.
    void Start(std::size_t count, std::function<void(std::size_t)> job);
    // Returns when index i of the started job is done, running the indices not yet taken
    // meanwhile, so that neither thread waits while there is work.
    void Await(std::size_t i);
    // Takes part in the started job and returns when every index is done. Does nothing when no
    // job is under way.
    void Finish();

private:
    void HelperLoop();
    void Drain();
    // Runs index i and tells whoever waits for it.
    void Run(std::size_t i);

    std::mutex Lock;
    std::condition_variable Wake;
    std::condition_variable Finished;
    std::function<void(std::size_t)> Job;
    bool Started = false;
    std::size_t Count = 0;
    std::atomic<std::size_t> Next{0};
    std::unique_ptr<std::atomic<bool>[]> Done; // per index of the job under way
    std::size_t DoneSize = 0;
    unsigned Generation = 0;
    bool HelperBusy = false;
    bool Quit = false;
    std::thread Helper;
};

} // namespace dorvane
