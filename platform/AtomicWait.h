// Waiting on an atomic value and waking its waiters, the same on every system.
#pragma once

#include <atomic>

namespace dorvane {

// std::atomic's wait and notify, for what the threads of a run hand each other. MinGW's C++
// library loses wake-ups in its own (its way for systems without futexes), so that a run hung
// now and again; on Windows the system's WaitOnAddress does the waiting instead.

// Return once `value` no longer holds `old`.
void AtomicWait(const std::atomic<bool>& value, bool old,
                std::memory_order order = std::memory_order_seq_cst);
void AtomicWait(const std::atomic<int>& value, int old,
                std::memory_order order = std::memory_order_seq_cst);
void AtomicWait(const std::atomic<unsigned>& value, unsigned old,
                std::memory_order order = std::memory_order_seq_cst);

void AtomicNotifyOne(std::atomic<bool>& value);
void AtomicNotifyOne(std::atomic<int>& value);
void AtomicNotifyOne(std::atomic<unsigned>& value);
void AtomicNotifyAll(std::atomic<bool>& value);
void AtomicNotifyAll(std::atomic<int>& value);
void AtomicNotifyAll(std::atomic<unsigned>& value);

} // namespace dorvane
