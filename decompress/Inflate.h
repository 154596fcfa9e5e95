// The seam between zemt's calls and the library that inflates a zlib stream.
#pragma once

#include <cstdint>

namespace zemt {

// Inflates one zlib stream at `in` into `dest`: with `exact`, to exactly `room` bytes, otherwise
// to at most `room`. Returns the bytes written, 0 for a damaged, cut or checksum-failing stream,
// one that does not fit, or one that gives nothing. Bytes after the stream's end are ignored.
// Every system's build inflates with libdeflate (InflateLibdeflate.cpp).
std::uint32_t Inflate(void* dest, std::uint32_t room, const unsigned char* in, std::uint32_t inLen,
                      bool exact);

} // namespace zemt
