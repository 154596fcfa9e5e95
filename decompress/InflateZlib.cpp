// Inflating a zlib stream into a bounded room with zlib, where no libdeflate is packaged.
#include "decompress/Inflate.h"

#include <memory>
#include <mutex>
#include <vector>
#include <zlib.h>

namespace zemt {

namespace {

struct TStream {
    z_stream Stream{};
    bool Ready = false;
    TStream() { Ready = inflateInit(&Stream) == Z_OK; }
    ~TStream() {
        if (Ready)
            inflateEnd(&Stream);
    }
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
};

// Inflate states kept for reuse, one lent to each call: setting one up per call costs more than
// inflating a small chunk. Not a thread_local: one with a destructor in this DLL makes the C++
// runtime delete a thread key while the DLL unloads, and under MinGW's threads that deletion
// could wait for good, so that the process never ended.
class TStreamPool {
public:
    std::unique_ptr<TStream> Take() {
        {
            std::lock_guard lock(Mutex);
            if (!Idle.empty()) {
                std::unique_ptr<TStream> s = std::move(Idle.back());
                Idle.pop_back();
                return s;
            }
        }
        return std::make_unique<TStream>();
    }

    void Give(std::unique_ptr<TStream> s) {
        std::lock_guard lock(Mutex);
        Idle.push_back(std::move(s));
    }

private:
    std::mutex Mutex;
    std::vector<std::unique_ptr<TStream>> Idle;
};

TStreamPool Pool;

// A state lent for one call, given back on every path.
class TLease {
public:
    TLease() : Stream(Pool.Take()) {}
    ~TLease() {
        if (Stream->Ready)
            Pool.Give(std::move(Stream));
    }
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    TStream& Get() { return *Stream; }

private:
    std::unique_ptr<TStream> Stream;
};

} // namespace

std::uint32_t Inflate(void* dest, std::uint32_t room, const unsigned char* in, std::uint32_t inLen,
                      bool exact) {
    TLease lease;
    TStream& state = lease.Get();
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
