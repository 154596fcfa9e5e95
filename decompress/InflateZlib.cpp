#include "decompress/Inflate.h"

#include <memory>
#include <zlib.h>

namespace zemt {

namespace {

// One inflate state per thread, reset for every stream: setting one up per call costs more than
// inflating a small chunk.
struct TThreadStream {
    z_stream Stream{};
    bool Ready = false;
    TThreadStream() { Ready = inflateInit(&Stream) == Z_OK; }
    ~TThreadStream() {
        if (Ready)
            inflateEnd(&Stream);
    }
    TThreadStream(const TThreadStream&) = delete;
    TThreadStream& operator=(const TThreadStream&) = delete;
};

} // namespace

std::uint32_t Inflate(void* dest, std::uint32_t room, const unsigned char* in, std::uint32_t inLen,
                      bool exact) {
    thread_local TThreadStream state;
    if (!state.Ready || (dest == nullptr && room > 0) || inflateReset(&state.Stream) != Z_OK)
        return 0;
    z_stream& s = state.Stream;
    s.next_in = const_cast<unsigned char*>(in);
    s.avail_in = inLen;
    s.next_out = static_cast<unsigned char*>(dest);
    s.avail_out = room;
    // Everything is at hand: one call either reaches the stream's end or finds it damaged, cut
    // short or larger than the room.
    if (inflate(&s, Z_FINISH) != Z_STREAM_END)
        return 0;
    const auto produced = static_cast<std::uint32_t>(room - s.avail_out);
    if (exact && produced != room)
        return 0;
    return produced;
}

} // namespace zemt
