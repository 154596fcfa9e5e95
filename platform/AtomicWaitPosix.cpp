// Atomic waits on Linux's futexes, with no spinning first.
#include "platform/AtomicWait.h"

#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dorvane {

namespace {

template <class T> void* Address(const std::atomic<T>& value) {
    // The futex compares the 32 bits at the address with the old value's.
    static_assert(std::atomic<T>::is_always_lock_free && sizeof(std::atomic<T>) == 4);
    return const_cast<std::atomic<T>*>(&value);
}

template <class T> void Wait(const std::atomic<T>& value, T old, std::memory_order order) {
    // It may return early (a signal, or the value changed before the sleep): looked at again.
    while (value.load(order) == old)
        ::syscall(SYS_futex, Address(value), FUTEX_WAIT_PRIVATE, old, nullptr, nullptr, 0);
}

template <class T> void Wake(std::atomic<T>& value, int count) {
    ::syscall(SYS_futex, Address(value), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

} // namespace

void AtomicWait(const std::atomic<int>& value, int old, std::memory_order order) {
    Wait(value, old, order);
}
void AtomicWait(const std::atomic<unsigned>& value, unsigned old, std::memory_order order) {
    Wait(value, old, order);
}

void AtomicNotifyOne(std::atomic<int>& value) {
    Wake(value, 1);
}
void AtomicNotifyOne(std::atomic<unsigned>& value) {
    Wake(value, 1);
}
void AtomicNotifyAll(std::atomic<int>& value) {
    Wake(value, INT_MAX);
}
void AtomicNotifyAll(std::atomic<unsigned>& value) {
    Wake(value, INT_MAX);
}

} // namespace dorvane
