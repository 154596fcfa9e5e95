// THangGuard: ends the test program, naming the test, when what it guards hangs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace dorvane::test {

// How long a run of the code under test may take before it is taken to be hung: most take
// milliseconds, the largest some 20 s in the sanitizers' build on a loaded machine.
inline constexpr std::chrono::seconds RunLimit{60};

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
