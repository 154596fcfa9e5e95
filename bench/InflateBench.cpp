// Times inflating compressed items' chunks in memory, through the call the product inflates with.
//
//   dorvane-inflate-bench [ROUNDS] [SEED] [MIB] [LEVEL]
// Makes MIB (64 unless given) MiB of game-like data from SEED (1): text, tables of numbers and
// binary records, cut into 64 KiB chunks as an item's are, packs each chunk as a "ZL02" block with
// our own deflater at LEVEL (the default level unless given), then inflates every chunk ROUNDS
// (10) times over and prints the median speed. The packed blocks' digest is printed too: the same
// seed and level must give the same blocks on every system.
#include "archive/ChunkReadAhead.h"
#include "decompress/Inflate.h"
#include "pack/Deflater.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

using namespace dorvane;

namespace {

using TBytes = std::vector<std::uint8_t>;

// A small generator of our own, so that the corpus is the same bytes on every system.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : State(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (State += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // In [0, n).
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }

private:
    std::uint64_t State;
};

const char* const Words[] = {
    "the",   "sword", "of",     "ancient", "king",   "gold",   "quest", "dragon",   "village",
    "north", "gate",  "potion", "health",  "mana",   "return", "to",    "merchant", "armor",
    "level", "skill", "you",    "have",    "found",  "a",      "key",   "door",     "locked",
    "enemy", "fire",  "ice",    "shield",  "damage", "speed",  "and",   "with",     "castle"};
constexpr std::uint32_t WordCount = sizeof(Words) / sizeof(Words[0]);

void Append(TBytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Dialogue and settings lines, as a game's text files have them.
void Text(TBytes& out, std::size_t size, TRandom& random) {
    while (out.size() < size) {
        std::string line = random.Below(4) == 0
                               ? "[" + std::string(Words[random.Below(WordCount)]) + "_" +
                                     std::to_string(random.Below(500)) + "] = \""
                               : std::string();
        const std::uint32_t words = 4 + random.Below(12);
        for (std::uint32_t w = 0; w < words; ++w) {
            line += Words[random.Below(WordCount)];
            line += w + 1 < words ? " " : (random.Below(3) == 0 ? "!" : ".");
        }
        if (line[0] == '[')
            line += "\"";
        Append(out, line + "\r\n");
    }
}

// A table of numbers: ids, counts and prices, as a game's item and level tables have them.
void Table(TBytes& out, std::size_t size, TRandom& random) {
    std::uint32_t id = random.Below(1000);
    while (out.size() < size) {
        const std::uint32_t cents = random.Below(100000);
        Append(out, std::to_string(id++) + ";" + std::to_string(random.Below(100)) + ";" +
                        std::to_string(static_cast<int>(random.Below(5000)) - 2500) + ";" +
                        std::to_string(cents / 100) + "." + std::to_string(cents % 100) + ";" +
                        Words[random.Below(WordCount)] + "\n");
    }
}

// Binary records: small integers, slowly changing coordinates and now and then noise, as a
// model's or a map's data has them.
void Binary(TBytes& out, std::size_t size, TRandom& random) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    while (out.size() < size) {
        x += static_cast<std::int32_t>(random.Below(64)) - 32;
        y += static_cast<std::int32_t>(random.Below(16)) - 8;
        const std::uint32_t record[] = {
            static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), random.Below(16),
            random.Below(8) == 0 ? static_cast<std::uint32_t>(random.Next()) : 0u};
        for (std::uint32_t word : record)
            for (int b = 0; b < 4; ++b)
                out.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
    }
}

// The corpus: runs of 16 KiB to 256 KiB of one kind after another.
TBytes Corpus(std::size_t size, std::uint64_t seed) {
    TRandom random(seed);
    TBytes out;
    out.reserve(size + 4096);
    while (out.size() < size) {
        const std::size_t end = std::min(size, out.size() + 16384 * (1 + random.Below(16)));
        const std::uint32_t kind = random.Below(10);
        if (kind < 5)
            Text(out, end, random);
        else if (kind < 8)
            Table(out, end, random);
        else
            Binary(out, end, random);
    }
    out.resize(size);
    return out;
}

// FNV-1a, 64 bits.
std::uint64_t Digest(const TBytes& bytes, std::uint64_t hash = 0xcbf29ce484222325ull) {
    for (std::uint8_t b : bytes)
        hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}

unsigned long Argument(int argc, char** argv, int i, unsigned long fallback) {
    return argc > i ? std::strtoul(argv[i], nullptr, 10) : fallback;
}

} // namespace

int main(int argc, char** argv) try {
    const auto rounds = static_cast<int>(std::max(1ul, Argument(argc, argv, 1, 10)));
    const std::uint64_t seed = Argument(argc, argv, 2, 1);
    const std::size_t mib = std::max(1ul, Argument(argc, argv, 3, 64));
    const auto level = static_cast<int>(Argument(argc, argv, 4, TDeflater::DefaultLevel));

    const TBytes corpus = Corpus(mib << 20, seed);
    TDeflater deflater(level);
    std::vector<TBytes> blocks;
    std::size_t packed = 0;
    std::uint64_t digest = 0xcbf29ce484222325ull;
    for (std::size_t at = 0; at < corpus.size(); at += ChunkOutMax) {
        const std::size_t size = std::min<std::size_t>(ChunkOutMax, corpus.size() - at);
        TBytes block(deflater.Bound(size));
        block.resize(deflater.Block({corpus.data() + at, size}, TZlForm::Zl02, block.data()));
        packed += block.size();
        digest = Digest(block, digest);
        blocks.push_back(std::move(block));
    }
    std::printf("corpus: %zu MiB in %zu chunks of %" PRIu32 " KiB, seed %" PRIu64 ", level %d\n",
                mib, blocks.size(), ChunkOutMax / 1024, seed, level);
    std::printf("packed: %zu bytes, digest %016" PRIx64 "\n", packed, digest);

    TBytes out(corpus.size());
    std::vector<double> speeds;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t at = 0;
        for (const TBytes& block : blocks) {
            const auto size =
                static_cast<std::uint32_t>(std::min<std::size_t>(ChunkOutMax, corpus.size() - at));
            if (zemt::Inflate(out.data() + at, size, block.data() + 8,
                              static_cast<std::uint32_t>(block.size() - 8), true) != size) {
                std::fprintf(stderr, "dorvane-inflate-bench: chunk at %zu did not inflate\n", at);
                return 1;
            }
            at += size;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        speeds.push_back(static_cast<double>(corpus.size()) / (1 << 20) / seconds);
        if (r == 0 && out != corpus) {
            std::fprintf(stderr, "dorvane-inflate-bench: the chunks inflated to other bytes\n");
            return 1;
        }
    }
    std::sort(speeds.begin(), speeds.end());
    std::printf("inflate: %.1f MiB/s (median of %d rounds; slowest %.1f, fastest %.1f)\n",
                speeds[speeds.size() / 2], rounds, speeds.front(), speeds.back());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "dorvane-inflate-bench: %s\n", e.what());
    return 1;
}
