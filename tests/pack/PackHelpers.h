#pragma once

#include "tests/fixtures/ZlBuilder.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dorvane::test {

// A file of `size` bytes that takes no disk space: only its length matters to the check at hand.
void MakeSparseFile(const std::string& path, std::uint64_t size);

// True when nothing in `folder` is a temporary file of ours.
bool NoTemporaries(const std::string& folder);

// The word at `at`, or none when `bytes` end before it.
std::optional<std::uint32_t> WordAt(const fixtures::TBytes& bytes, std::size_t at);

// What zlib's own reader makes of the stream at `from` of `bytes`, expected to give exactly
// `size` bytes and to end where `bytes` end; none when it does not.
std::optional<fixtures::TBytes> ZlibInflate(const fixtures::TBytes& bytes, std::size_t from,
                                            std::size_t size);

} // namespace dorvane::test
