// Atomic waits through WaitOnAddress, since MinGW's own lose wake-ups.
#include "platform/AtomicWait.h"

#include <windows.h>

namespace dorvane {

namespace {

// WaitOnAddress compares the bytes at the address with the old value's: the atomic must be
// those bytes alone.
template <class T> void Wait(const std::atomic<T>& value, T old, std::memory_order order) {
    static_assert(std::atomic<T>::is_always_lock_free && sizeof(std::atomic<T>) == sizeof(T));
    // It may return early; the value is looked at again.
    while (value.load(order) == old)
        WaitOnAddress(const_cast<std::atomic<T>*>(&value), &old, sizeof(T), INFINITE);
}

} // namespace

void AtomicWait(const std::atomic<int>& value, int old, std::memory_order order) {
    Wait(value, old, order);
}
void AtomicWait(const std::atomic<unsigned>& value, unsigned old, std::memory_order order) {
    Wait(value, old, order);
}

void AtomicNotifyOne(std::atomic<int>& value) {
    WakeByAddressSingle(&value);
}
void AtomicNotifyOne(std::atomic<unsigned>& value) {
    WakeByAddressSingle(&value);
}
void AtomicNotifyAll(std::atomic<int>& value) {
    WakeByAddressAll(&value);
}
void AtomicNotifyAll(std::atomic<unsigned>& value) {
    WakeByAddressAll(&value);
}

} // namespace dorvane
