// The archive names' code page converted through iconv, as POSIX systems offer it.
#include "platform/AnsiNames.h"

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <stdexcept>

namespace dorvane {

static iconv_t Handle(void* cd) {
    return static_cast<iconv_t>(cd);
}

TAnsiDecoder::TAnsiDecoder() : Cd(iconv_open("UTF-8", "CP1251")) {
    // iconv_open signals failure with -1, not null. Throwing here means the destructor never runs,
    // so that value never reaches iconv_close.
    if (Cd == reinterpret_cast<void*>(-1))
        throw std::runtime_error("iconv cannot convert from CP1251");
}

TAnsiDecoder::~TAnsiDecoder() {
    iconv_close(Handle(Cd));
}

std::string TAnsiDecoder::Decode(std::span<const std::uint8_t> bytes) {
    std::string out;
    bool ascii = true;
    for (auto b : bytes)
        ascii = ascii && b < 0x80;
    if (ascii) // most names; skips iconv entirely
        return std::string(bytes.begin(), bytes.end());

    // The descriptor is reused from name to name, so it goes back to its initial state before each
    // conversion.
    iconv(Handle(Cd), nullptr, nullptr, nullptr, nullptr);
    char buffer[4 * 64];
    auto* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outAt = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(Handle(Cd), &in, &inLeft, &outAt, &outLeft);
        // Appended before the error check, since a failing call may already have converted the
        // bytes ahead of the bad one. E2BIG only means the buffer is full: the next pass goes on
        // from `in`.
        out.append(buffer, static_cast<std::size_t>(outAt - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.append("\xEF\xBF\xBD"); // the one undefined byte (0x98) becomes U+FFFD
            // iconv stops at the byte it refuses, so without this step the loop would never end.
            // C0 98 C1 gives А, U+FFFD, Б.
            ++in;
            --inLeft;
        }
    }
    return out;
}

std::optional<std::string> EncodeAnsiName(std::string_view utf8) {
    const iconv_t cd = iconv_open("CP1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv cannot convert to CP1251");
    // Closes the descriptor on every way out, the refusal below included.
    const std::unique_ptr<void, int (*)(iconv_t)> close(cd, iconv_close);
    // One byte per character at most.
    std::string out(utf8.size(), '\0');
    std::string in(utf8);
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size(), room = out.size();
    if (iconv(cd, &from, &left, &to, &room) == static_cast<std::size_t>(-1))
        return std::nullopt;
    // `room` counts the bytes left unused: "Яa" is three bytes in UTF-8 and two here, so 3 - 1 = 2
    // remain.
    out.resize(out.size() - room);
    return out;
}

} // namespace dorvane
