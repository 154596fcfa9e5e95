// The large buffer as an anonymous mapping, huge pages advised.
#include "platform/BigBuffer.h"

#include <new>
#include <sys/mman.h>

namespace dorvane {

TBigBuffer::TBigBuffer(std::size_t size) : Length(size) {
    if (size == 0)
        return;
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, size, MADV_HUGEPAGE); // advice only: without huge pages it works the same
#endif
    Bytes = static_cast<std::uint8_t*>(p);
}

TBigBuffer::~TBigBuffer() {
    if (Bytes != nullptr)
        ::munmap(Bytes, Length);
}

} // namespace dorvane
