// Writes the fuzzers' seed corpora.
//
// Writes the fuzzers' seed corpora from the fixture builders: small archives (plain, compressed,
// damaged), ZL files and zemt sources.  dorvane-fuzz-seeds OUTDIR
#include "tests/fixtures/ArchiveBuilder.h"

#include <filesystem>
#include <string>

using namespace dorvane::fixtures;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const fs::path out = argv[1];
    for (const char* d : {"archive", "zemt", "zl"})
        fs::create_directories(out / d);
    int n = 0;
    auto seed = [&](const char* dir, const TBytes& bytes) {
        WriteFile((out / dir / ("seed" + std::to_string(n++))).string(), bytes);
    };

    const TBytes text = TextData(3000, 1);
    std::vector<TEntry> archives = {
        Group("", {}),
        Group("", {Stored("a.txt", "alpha"), Group("sub", {Stored("b", "beta")})}),
        Group("", {Compressed("c.bin", text, 1024), Stored("d", TextData(100, 2))}),
        Group("", {Compressed("one", TextData(500, 3)), OtherKind("x", 9),
                   Group("g", {Compressed("two", text, 700)})}),
        Group("", {Stored("..", "up"), Stored("a/../../b", "x"), Stored("\xC0\x98", "1251")}),
    };
    for (const auto& a : archives)
        seed("archive", BuildArchive(a).Bytes);
    // Two items at one path; a group read at two paths; a group whose header is an item's
    // record: built once to learn the places, then with the group items pointing there.
    const auto twice = [](const TArchive* first) {
        TEntry shared = Group("h", {}), over = Group("o", {});
        if (first != nullptr) {
            shared.Offset = static_cast<std::uint32_t>(first->Places.at("g").DataAt);
            over.Offset = static_cast<std::uint32_t>(first->Places.at("x").RecordAt);
        }
        return Group("", {Stored("a", "1"), Compressed("a", TextData(200, 8)), Stored("x", "2"),
                          Group("g", {Stored("b", "3")}), shared, over});
    };
    const TArchive first = BuildArchive(twice(nullptr));
    seed("archive", BuildArchive(twice(&first)).Bytes);
    TEntry cut = Compressed("cut", text, 512);
    auto damaged = BuildArchive(Group("", {cut}));
    damaged.Bytes.resize(damaged.Bytes.size() - 100);
    seed("archive", damaged.Bytes);

    for (const TBytes& zl : {Zl01(text), Zl02(text), Zl02(TextData(10, 4)), Zl02Declared(text, 5)})
        seed("zl", zl);
    for (const TBytes& z :
         {Zl01(TextData(200, 5)), Zl02(TextData(200, 6)), Zl02(NoiseData(64, 7))}) {
        TBytes withRoom = {0x00, 0x20, 0x80}; // room 512, signature kept
        withRoom.insert(withRoom.end(), z.begin(), z.end());
        seed("zemt", withRoom);
    }
    return 0;
}
