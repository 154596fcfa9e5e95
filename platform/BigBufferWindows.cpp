// The large buffer as memory reserved and committed by the system on Windows.
#include "platform/BigBuffer.h"

#include <new>
#include <windows.h>

namespace dorvane {

TBigBuffer::TBigBuffer(std::size_t size) : Length(size) {
    if (size == 0)
        return;
    // Reserved and committed at once; the system makes pages resident only where written.
    void* p = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr)
        throw std::bad_alloc();
    Bytes = static_cast<std::uint8_t*>(p);
}

TBigBuffer::~TBigBuffer() {
    if (Bytes != nullptr)
        ::VirtualFree(Bytes, 0, MEM_RELEASE);
}

} // namespace dorvane
