// Waiting for an atomic value that another thread changes: a wake-up lost between the waiter's
// look at the value and its sleep leaves it asleep for good (the test then never ends).
#include "platform/AtomicWait.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace dorvane;

namespace {

// Two threads handing a turn back and forth `rounds` times; how often the other thread moved.
int HandTurns(int rounds) {
    std::atomic<int> turn{0}; // even: this thread's move; odd: the other's
    int othersMoves = 0;
    std::thread other([&] {
        for (int i = 0; i < rounds; ++i) {
            AtomicWait(turn, 2 * i);
            ++othersMoves;
            turn.store(2 * i + 2);
            AtomicNotifyOne(turn);
        }
    });
    for (int i = 0; i < rounds; ++i) {
        turn.store(2 * i + 1);
        AtomicNotifyAll(turn);
        AtomicWait(turn, 2 * i + 1, std::memory_order_acquire);
    }
    other.join();
    return turn.load() == 2 * rounds ? othersMoves : -1;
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
    for (int pair = 0; pair < 3; ++pair)
        EXPECT_EQ(HandTurns(Rounds), Rounds) << "pair " << pair;
    handed = true;
    for (std::thread& thread : busy)
        thread.join();
}
