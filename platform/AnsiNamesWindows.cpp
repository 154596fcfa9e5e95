// The archive names' code page converted by the system's own call on Windows.
#include "platform/AnsiNames.h"

#include "platform/TextWindows.h"

#include <windows.h>

namespace dorvane {

namespace {

constexpr UINT Cyrillic = 1251;

} // namespace

TAnsiDecoder::TAnsiDecoder() : Cd(nullptr) {}

TAnsiDecoder::~TAnsiDecoder() = default;

std::string TAnsiDecoder::Decode(std::span<const std::uint8_t> bytes) {
    bool ascii = true;
    for (auto b : bytes)
        ascii = ascii && b < 0x80;
    if (ascii || bytes.empty()) // most names
        return std::string(bytes.begin(), bytes.end());

    // The code page has one byte per character: one UTF-16 unit each.
    std::wstring wide(bytes.size(), L'\0');
    const int got = ::MultiByteToWideChar(Cyrillic, 0, reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<int>(bytes.size()), wide.data(),
                                          static_cast<int>(wide.size()));
    wide.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    // The one byte the code page leaves undefined (0x98) becomes U+FFFD, as it does elsewhere,
    // so that no name is lost or cut.
    for (std::size_t i = 0; i < wide.size() && i < bytes.size(); ++i)
        if (bytes[i] == 0x98)
            wide[i] = 0xFFFD;
    return Utf8(wide);
}

std::optional<std::string> EncodeAnsiName(std::string_view utf8) {
    if (utf8.empty())
        return std::string();
    const std::wstring wide = Wide(utf8);
    std::string out(wide.size(), '\0');
    BOOL replaced = FALSE;
    // No best fit: a character the code page lacks is refused, not swapped for a look-alike.
    const int got = ::WideCharToMultiByte(Cyrillic, WC_NO_BEST_FIT_CHARS, wide.data(),
                                          static_cast<int>(wide.size()), out.data(),
                                          static_cast<int>(out.size()), nullptr, &replaced);
    if (got <= 0 || replaced)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(got));
    return out;
}

} // namespace dorvane
