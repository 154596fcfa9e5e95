// Atomic waits: no wake-up is lost.
//
// Waiting for an atomic value that another thread changes: a wake-up lost between the waiter's
// look at the value and its sleep leaves it asleep for good. A watcher tells that from a slow
// machine by the turns stopping altogether, fails the test and wakes the sleeper again.
#include "platform/AtomicWait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace dorvane;

namespace {

using TClock = std::chrono::steady_clock;

// No turn at all for this long is a sleeper nobody woke: a turn takes microseconds, and a
// loaded machine or the sanitizers stretch that to milliseconds, not seconds.
constexpr std::chrono::seconds StallLimit{10};

// The handing of one pair is also cut short after this long, so that a loaded machine, where
// every turn waits for a core, runs fewer rounds instead of running into ctest's timeout.
constexpr std::chrono::seconds PairLimit{10};

// Watches a turn counter: once it stands still for StallLimit, records the round it stopped at
// and notifies it again and again, so that a lost wake-up is reported and the waiter freed.
// Should the notifications not free it either, the program is ended, saying why.
class TStallWatch {
public:
    explicit TStallWatch(std::atomic<int>& turn) : Turn(turn) {
        Watch = std::thread([this] { Run(); });
    }
    ~TStallWatch() {
        {
            const std::lock_guard<std::mutex> held(Lock);
            Done = true;
        }
        Changed.notify_one();
        Watch.join();
    }
    TStallWatch(const TStallWatch&) = delete;
    TStallWatch& operator=(const TStallWatch&) = delete;

    // The turn the handing stood still at, or -1.
    int StalledAt() const { return Stalled.load(); }

private:
    void Run() {
        std::unique_lock<std::mutex> held(Lock);
        int seen = Turn.load();
        auto since = TClock::now();
        while (!Done) {
            Changed.wait_for(held, std::chrono::milliseconds(100));
            const int now = Turn.load();
            if (now != seen) {
                seen = now;
                since = TClock::now();
                continue;
            }
            const auto still = TClock::now() - since;
            if (still < StallLimit)
                continue;
            if (Stalled.load() < 0)
                Stalled = now;
            AtomicNotifyAll(Turn);
            if (still >= 2 * StallLimit) {
                std::fprintf(stderr,
                             "AtomicWait: FAILED: a waiter slept through turn %d and was not "
                             "woken again; the test program is ended\n",
                             now);
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    std::atomic<int>& Turn;
    std::atomic<int> Stalled{-1};
    std::mutex Lock;
    std::condition_variable Changed;
    bool Done = false;
    std::thread Watch;
};

struct THanding {
    int Rounds = 0;      // the rounds handed back and forth
    int OthersMoves = 0; // how often the other thread moved
    int StalledAt = -1;  // the turn a waiter slept through, or -1
    bool TurnsAdd = false;
};

// Two threads handing a turn back and forth up to `rounds` times, or until `limit` has passed.
THanding HandTurns(int rounds, std::chrono::seconds limit) {
    std::atomic<int> turn{0};  // even: this thread's move; odd: the other's
    std::atomic<int> last{-1}; // the last round, once this thread has chosen it
    THanding result;
    const TStallWatch watch(turn);
    std::thread other([&] {
        for (int i = 0;; ++i) {
            AtomicWait(turn, 2 * i);
            if (turn.load() == -1)
                return; // the handing ended before this round
            ++result.OthersMoves;
            turn.store(2 * i + 2);
            AtomicNotifyOne(turn);
        }
    });
    const auto until = TClock::now() + limit;
    int i = 0;
    // A stall already seen ends the handing: the next one would take as long again.
    for (; i < rounds && watch.StalledAt() < 0 && (i % 1024 != 0 || TClock::now() < until); ++i) {
        turn.store(2 * i + 1);
        AtomicNotifyAll(turn);
        AtomicWait(turn, 2 * i + 1, std::memory_order_acquire);
    }
    result.Rounds = i;
    result.TurnsAdd = turn.load() == 2 * i;
    turn.store(-1);
    AtomicNotifyAll(turn);
    other.join();
    result.StalledAt = watch.StalledAt();
    return result;
}

} // namespace

// With every core kept busy meanwhile, a waiter often goes to sleep: each time a chance for the
// wake-up to come before the sleep.
TEST(AtomicWait, ThreadsHandingTurnsBackAndForthNeverSleepForGood) {
    constexpr int Rounds = 100000;
    std::atomic<bool> handed{false};
    std::vector<std::thread> busy;
    for (unsigned core = 0; core < std::max(2u, std::thread::hardware_concurrency()); ++core)
        busy.emplace_back([&handed] {
            while (!handed.load(std::memory_order_relaxed))
                std::this_thread::yield();
        });
    // Pair after pair, each with a thread and a value of its own.
    for (int pair = 0; pair < 3; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        const THanding h = HandTurns(Rounds, PairLimit);
        EXPECT_EQ(h.StalledAt, -1) << "a waiter slept through a wake-up";
        EXPECT_TRUE(h.TurnsAdd);
        EXPECT_GT(h.Rounds, 0);
        EXPECT_EQ(h.OthersMoves, h.Rounds);
        if (h.StalledAt >= 0)
            break; // one lost wake-up tells enough: the next pairs would stall as long again
    }
    handed = true;
    for (std::thread& thread : busy)
        thread.join();
}
