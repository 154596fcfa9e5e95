// SHA-256 digests of content, from the system's own well-kept implementation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace dorvane {

using TSha256Digest = std::array<std::uint8_t, 32>;

// A SHA-256 digest taken over bytes handed in one piece after another.
class TSha256 {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Add(std::span<const std::uint8_t> bytes);
    // The digest of everything added; the digest starts anew for what is added after.
    TSha256Digest Finish();

private:
    struct TState;
    std::unique_ptr<TState> State;
};

// The digest as 64 lower-case hex digits.
std::string HexText(const TSha256Digest& digest);

} // namespace dorvane
