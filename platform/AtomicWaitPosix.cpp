// Atomic waits through the C++ library's own, which uses futexes on Linux.
#include "platform/AtomicWait.h"

namespace dorvane {

namespace {

// The C++ library's own: futexes on Linux.
template <class T> void Wait(const std::atomic<T>& value, T old, std::memory_order order) {
    value.wait(old, order);
}

} // namespace

void AtomicWait(const std::atomic<bool>& value, bool old, std::memory_order order) {
    Wait(value, old, order);
}
void AtomicWait(const std::atomic<int>& value, int old, std::memory_order order) {
    Wait(value, old, order);
}
void AtomicWait(const std::atomic<unsigned>& value, unsigned old, std::memory_order order) {
    Wait(value, old, order);
}

void AtomicNotifyOne(std::atomic<bool>& value) {
    value.notify_one();
}
void AtomicNotifyOne(std::atomic<int>& value) {
    value.notify_one();
}
void AtomicNotifyOne(std::atomic<unsigned>& value) {
    value.notify_one();
}
void AtomicNotifyAll(std::atomic<bool>& value) {
    value.notify_all();
}
void AtomicNotifyAll(std::atomic<int>& value) {
    value.notify_all();
}
void AtomicNotifyAll(std::atomic<unsigned>& value) {
    value.notify_all();
}

} // namespace dorvane
