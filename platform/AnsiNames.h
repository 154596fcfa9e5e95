// Turning archive names from their code page (Windows-1251) into UTF-8, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dorvane {

// Turns names stored in the archive's 8-bit code page (Windows-1251) into UTF-8. Holds one
// conversion descriptor for its lifetime; not for use from two threads at once.
class TAnsiDecoder {
public:
    TAnsiDecoder();
    ~TAnsiDecoder();
    TAnsiDecoder(const TAnsiDecoder&) = delete;
    TAnsiDecoder& operator=(const TAnsiDecoder&) = delete;

    // A byte the code page leaves undefined becomes U+FFFD, so that no name is lost or cut.
    std::string Decode(std::span<const std::uint8_t> bytes);

private:
    void* Cd;
};

// A UTF-8 name in the archive's code page, or none when a character of it has no place there
// (or it is no UTF-8): nothing is replaced or approximated.
std::optional<std::string> EncodeAnsiName(std::string_view utf8);

} // namespace dorvane
