// A large uninitialised buffer straight from the system, for a single file's output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvane {

// A large uninitialised buffer straight from the system, backed by huge pages where the system
// offers them: a 256 MiB room touched page by page would otherwise spend more time in page
// faults than in decompression. Pages are only made resident where they are written.
// Throws std::bad_alloc when the memory cannot be had.
class TBigBuffer {
public:
    explicit TBigBuffer(std::size_t size);
    ~TBigBuffer();
    TBigBuffer(const TBigBuffer&) = delete;
    TBigBuffer& operator=(const TBigBuffer&) = delete;

    std::uint8_t* Data() const { return Bytes; }
    std::size_t Size() const { return Length; }

private:
    std::uint8_t* Bytes = nullptr;
    std::size_t Length = 0;
};

} // namespace dorvane
