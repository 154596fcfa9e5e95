#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace dorvane::test {

// How long a run of the code under test that normally takes milliseconds may take, on a loaded
// machine and in the sanitizers' build, before it is taken to be hung.
inline constexpr std::chrono::seconds RunLimit{20};

// Ends the test program when what it guards is still going `limit` after the guard was made: the
// code under test then waits on itself (a worker that never answers, a run that never ends) and
// would hold the test until ctest's timeout, minutes later. It prints which test was under way
// and what did not end, then exits with status 1. The guard costs a thread that sleeps until
// it is destroyed.
class THangGuard {
public:
    explicit THangGuard(std::string what, std::chrono::seconds limit = RunLimit);
    ~THangGuard();
    THangGuard(const THangGuard&) = delete;
    THangGuard& operator=(const THangGuard&) = delete;

private:
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    std::thread Watch;
};

} // namespace dorvane::test
