// Inflating a zlib stream into a bounded room with libdeflate.
#include "decompress/Inflate.h"

#include <libdeflate.h>
#include <memory>
#include <mutex>
#include <vector>

namespace zemt {

namespace {

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using TDecompressor = std::unique_ptr<libdeflate_decompressor, FreeDecompressor>;

// Decompressors kept for reuse, one lent to each call: allocating one per call costs more than
// inflating a small chunk. Not a thread_local: one with a destructor in zemt.dll makes MinGW's
// C++ runtime delete a thread key while the DLL unloads, and that deletion could wait for good,
// so that the process never ended.
class TDecompressorPool {
public:
    TDecompressor Take() {
        {
            std::lock_guard lock(Mutex);
            if (!Idle.empty()) {
                TDecompressor d = std::move(Idle.back());
                Idle.pop_back();
                return d;
            }
        }
        return TDecompressor(libdeflate_alloc_decompressor());
    }

    void Give(TDecompressor d) noexcept {
        try {
            std::lock_guard lock(Mutex);
            Idle.push_back(std::move(d));
        } catch (...) {
            // Not kept: `d` frees it.
        }
    }

private:
    std::mutex Mutex;
    std::vector<TDecompressor> Idle;
};

TDecompressorPool Pool;

// A decompressor lent for one call, given back on every path.
class TLease {
public:
    TLease() : Decompressor(Pool.Take()) {}
    ~TLease() {
        if (Decompressor)
            Pool.Give(std::move(Decompressor));
    }
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    libdeflate_decompressor* Get() const { return Decompressor.get(); }

private:
    TDecompressor Decompressor;
};

} // namespace

std::uint32_t Inflate(void* dest, std::uint32_t room, const unsigned char* in, std::uint32_t inLen,
                      bool exact) {
    TLease lease;
    libdeflate_decompressor* d = lease.Get();
    if (d == nullptr || (dest == nullptr && room > 0))
        return 0;
    std::size_t produced = 0;
    libdeflate_result rc =
        libdeflate_zlib_decompress(d, in, inLen, dest, room, exact ? nullptr : &produced);
    if (rc != LIBDEFLATE_SUCCESS)
        return 0;
    return exact ? room : static_cast<std::uint32_t>(produced);
}

} // namespace zemt
