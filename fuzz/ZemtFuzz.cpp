// Fuzz target: the two zemt calls, nothing written past the room.
//
// Both zemt calls on the fuzzer's bytes, with a room taken from the input, checking that no
// byte past the room is ever written and that the count never passes the room.
#include "decompress/zemt.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::uint32_t room = (std::uint32_t(data[0]) << 8 | data[1]) * 16 + data[2] % 16;
    std::vector<std::uint8_t> source(data + 3, data + size);
    for (int which = 0; which < 2; ++which) {
        // Give the source a valid signature half of the time, so that inflation is reached.
        if (source.size() >= 4 && (data[2] & 0x80))
            std::memcpy(source.data(), which == 0 ? "ZL01" : "ZL02", 4);
        constexpr std::size_t Guard = 256;
        std::vector<std::uint8_t> out(room + Guard, 0xA5);
        const std::uint32_t n = which == 0 ? ZEMT_ZLib_UnCompress(out.data(), room, source.data(),
                                                                  std::uint32_t(source.size()))
                                           : ZEMT_ZLib_UnCompress2(out.data(), room, source.data(),
                                                                   std::uint32_t(source.size()));
        if (n > room)
            std::abort();
        for (std::size_t i = room; i < out.size(); ++i)
            if (out[i] != 0xA5)
                std::abort();
    }
    return 0;
}
