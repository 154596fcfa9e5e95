// Waiting on an atomic value and waking its waiters, the same on every system.
#pragma once

#include <atomic>

namespace dorvane {

// What the threads of a run hand each other. A waiter sleeps in the system at once, on the
// value itself: the C++ library's own wait spins and yields first, which on a machine with few
// cores takes the time of the very thread it waits for. MinGW's also loses wake-ups (its way
// for systems without futexes), so that a run hung now and again. A notification is a system
// call whether or not anyone waits: callers tell a waiter by the value they wait on.

// Return once `value` no longer holds `old`.
void AtomicWait(const std::atomic<int>& value, int old,
                std::memory_order order = std::memory_order_seq_cst);
void AtomicWait(const std::atomic<unsigned>& value, unsigned old,
                std::memory_order order = std::memory_order_seq_cst);

void AtomicNotifyOne(std::atomic<int>& value);
void AtomicNotifyOne(std::atomic<unsigned>& value);
void AtomicNotifyAll(std::atomic<int>& value);
void AtomicNotifyAll(std::atomic<unsigned>& value);

} // namespace dorvane
