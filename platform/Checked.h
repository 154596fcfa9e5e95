// Checked arithmetic on positions, sizes and counts, and the 2 GiB limit they stay under.
#pragma once

#include <cstdint>

// Every guarded step of position, size and count arithmetic goes through these, so that the
// run's "Integer overflow" and "Range check error" come from one place.
namespace dorvane {

// The first value outside the signed 32-bit range that counts, sizes and positions must stay in.
inline constexpr std::uint32_t Limit2G = 0x80000000u;

// a + b, or "Integer overflow" when the sum passes 2^32 - 1.
std::uint32_t CheckedAdd(std::uint32_t a, std::uint32_t b);

// v itself, or "Range check error" when v is 2^31 or more.
std::uint32_t CheckedBelow2G(std::uint32_t v);

// "Range check error" unless v <= max: a table slot or similar bounded index.
void CheckedSlot(std::uint64_t v, std::uint64_t max);

// "I/O error 22": a size, length or position the file layer refuses.
[[noreturn]] void RaiseIoValueOutOfRange();

// v itself, or "I/O error 22" when v is 2^31 or more: sizes, lengths and seek positions that the
// file layer refuses rather than the arithmetic.
std::uint32_t CheckedIoValue(std::uint32_t v);

} // namespace dorvane
