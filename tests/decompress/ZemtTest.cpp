// The zemt library's two calls: what they inflate, what they refuse, the room kept.
#include "decompress/zemt.h"
#include "tests/fixtures/ZlBuilder.h"

#include <gtest/gtest.h>
#include <thread>

using namespace dorvane::fixtures;

namespace {

using TCall = uint32_t (*)(void*, uint32_t, const void*, uint32_t);

// Room is the size told to the call, not that of the buffer behind it. A Result of 0 stands for a
// refusal and for a source that inflates to nothing alike, and such rows leave Expected empty.
struct TSourceCase {
    const char* Name;
    TCall Call;
    TBytes Source;
    uint32_t Room;
    uint32_t Result; // expected count
    TBytes Expected; // expected output when Result > 0
};

// Runs a call with `room` bytes of room followed by a guard region, and checks that nothing
// past the room changed.
uint32_t GuardedCall(TCall call, const TBytes& source, uint32_t room, TBytes& output) {
    // An overrun is seen only within these bytes. They also keep the buffer from being empty when
    // the room is 0.
    constexpr std::size_t Guard = 4096;
    TBytes buffer(room + Guard, 0xCD);
    uint32_t n = call(buffer.data(), room, source.data(), uint32_t(source.size()));
    for (std::size_t i = room; i < buffer.size(); ++i)
        if (buffer[i] != 0xCD) {
            // One report is enough: a long overrun would otherwise add a failure for each byte.
            ADD_FAILURE() << "byte " << i << " past the room of " << room << " changed";
            break;
        }
    output.assign(buffer.begin(), buffer.begin() + n);
    return n;
}

// Each bad source is a good one with a single change, so a refusal has one cause.
TEST(Zemt, GoodAndBadSourcesAgainstRoomLimits) {
    const TBytes text = TextData(70000, 2);
    const TBytes small = TextData(100, 3);
    TBytes flipped = Zl02(text);
    // One bit in the middle, well past the signature and the declared length, so the damage is in
    // the compressed data.
    flipped[flipped.size() / 2] ^= 0x10;
    TBytes badAdler = Zl01(small);
    badAdler.back() ^= 1;
    TBytes cut = Zl02(text);
    cut.resize(cut.size() - 8);
    TBytes trailing = Zl02(small);
    trailing.insert(trailing.end(), {1, 2, 3});
    TBytes lower = Zl01(small);
    lower[0] = 'z';

    // Too little room gives 0, not a part of the data: 70000 bytes fit in 70000 and fail in 69999.
    // The wrongly declared lengths, 101 and 99 for 100 bytes, get a room of 1000, so that only the
    // mismatch can refuse them.
    const std::vector<TSourceCase> cases = {
        {"ZL01", ZEMT_ZLib_UnCompress, Zl01(text), 1u << 28, 70000, text},
        {"ZL01 in exact room", ZEMT_ZLib_UnCompress, Zl01(text), 70000, 70000, text},
        {"ZL01 one byte short of room", ZEMT_ZLib_UnCompress, Zl01(text), 69999, 0, {}},
        {"ZL02", ZEMT_ZLib_UnCompress2, Zl02(text), 1u << 28, 70000, text},
        {"ZL02 in exact room", ZEMT_ZLib_UnCompress2, Zl02(text), 70000, 70000, text},
        {"ZL02 declared over room", ZEMT_ZLib_UnCompress2, Zl02(text), 69999, 0, {}},
        {"ZL02 declared too long", ZEMT_ZLib_UnCompress2, Zl02Declared(small, 101), 1000, 0, {}},
        {"ZL02 declared too short", ZEMT_ZLib_UnCompress2, Zl02Declared(small, 99), 1000, 0, {}},
        {"ZL02 flipped byte", ZEMT_ZLib_UnCompress2, flipped, 1u << 20, 0, {}},
        {"ZL02 cut stream", ZEMT_ZLib_UnCompress2, cut, 1u << 20, 0, {}},
        {"ZL01 bad checksum", ZEMT_ZLib_UnCompress, badAdler, 1000, 0, {}},
        {"trailing bytes ignored", ZEMT_ZLib_UnCompress2, trailing, 1000, 100, small},
        {"ZL02 data to the ZL01 call", ZEMT_ZLib_UnCompress, Zl02(small), 1000, 0, {}},
        {"ZL01 data to the ZL02 call", ZEMT_ZLib_UnCompress2, Zl01(small), 1000, 0, {}},
        {"lower-case signature", ZEMT_ZLib_UnCompress, lower, 1000, 0, {}},
        {"signature only", ZEMT_ZLib_UnCompress, ToBytes("ZL01"), 1000, 0, {}},
        {"ZL02 header cut", ZEMT_ZLib_UnCompress2, ToBytes("ZL02\x05"), 1000, 0, {}},
        {"empty source", ZEMT_ZLib_UnCompress2, {}, 1000, 0, {}},
        {"inflates to nothing", ZEMT_ZLib_UnCompress2, Zl02({}), 1000, 0, {}},
        {"zero room", ZEMT_ZLib_UnCompress, Zl01(small), 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name); // names the row in the guard region's failures too
        TBytes out;
        EXPECT_EQ(GuardedCall(c.Call, c.Source, c.Room, out), c.Result);
        if (c.Result > 0) {
            EXPECT_EQ(out, c.Expected);
        }
    }
}

// The last call has a good source and claims a room of 100 at a null address: it must return 0 and
// write nothing.
TEST(Zemt, NullPointersWithNothingToReadOrWrite) {
    EXPECT_EQ(ZEMT_ZLib_UnCompress(nullptr, 0, nullptr, 0), 0u);
    EXPECT_EQ(ZEMT_ZLib_UnCompress2(nullptr, 0, nullptr, 0), 0u);
    TBytes src = Zl01(TextData(10));
    EXPECT_EQ(ZEMT_ZLib_UnCompress(nullptr, 100, src.data(), uint32_t(src.size())), 0u);
}

// Even threads inflate one source and odd threads another, so state shared between calls would mix
// their outputs. Sources are shared, but each thread writes to its own buffer.
TEST(Zemt, CallsFromSeveralThreadsAreIndependent) {
    const TBytes a = TextData(50000, 1), b = NoiseData(50000, 2);
    const TBytes za = Zl02(a), zb = Zl02(b);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // t is captured by value, for the loop goes on changing it while the threads run.
            const TBytes& src = t % 2 ? zb : za;
            const TBytes& want = t % 2 ? b : a;
            TBytes out(65536);
            for (int i = 0; i < 50; ++i) {
                uint32_t n =
                    ZEMT_ZLib_UnCompress2(out.data(), 65536, src.data(), uint32_t(src.size()));
                // The count is compared first, so the bytes are looked at only when all of them
                // were written.
                if (n != want.size() || !std::equal(want.begin(), want.end(), out.begin()))
                    ++wrong;
            }
        });
    // The threads use this function's locals by reference, so they must end before it does, and
    // before the count is read.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
