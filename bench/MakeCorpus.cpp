// Writes one benchmark corpus: the same file tree as plain files (for zip and tar to pack) and
// as a PKG archive, or, for "single", one large ZL02 file and its plain content.
//   dorvane-bench-corpus compressed|stored|small|single|big-stored|big-compressed|catalogue OUTDIR
#include "tests/fixtures/ArchiveBuilder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace dorvane::fixtures;
namespace fs = std::filesystem;

namespace {

// Binary-like data: structured records with some noise, compressing about 2:1.
TBytes BinaryData(std::size_t size, std::uint32_t seed) {
    TBytes noise = NoiseData(size, seed);
    TBytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>((i % 16 < 8) ? (i / 16) & 0xFF : noise[i] & 0x1F);
    return out;
}

struct TCorpus {
    TEntry Root = Group("", {});
    std::uint32_t Seed = 1;
};

// Adds a file to the tree on disk and to the archive description.
void AddFile(TEntry& group, const fs::path& folder, const std::string& name, TBytes data,
             bool compress) {
    WriteFile((folder / name).string(), data);
    group.Children.push_back(compress ? Compressed(name, data) : Stored(name, data));
}

void MakeLarge(const fs::path& tree, TCorpus& c, bool compress) {
    // About 400 MiB in about 400 files in 20 folders, half text-like, half binary-like.
    for (int g = 0; g < 20; ++g) {
        const std::string dir = "dir" + std::to_string(g);
        fs::create_directories(tree / dir);
        TEntry group = Group(dir, {});
        for (int f = 0; f < 20; ++f) {
            std::size_t size = (768u << 10) + (c.Seed * 7919u % (512u << 10));
            TBytes data = (f % 2) ? BinaryData(size, c.Seed) : TextData(size, c.Seed);
            ++c.Seed;
            AddFile(group, tree / dir, "file" + std::to_string(f) + ".dat", std::move(data),
                    compress);
        }
        c.Root.Children.push_back(std::move(group));
    }
}

void MakeSmall(const fs::path& tree, TCorpus& c) {
    // 99,750 files of 200 B to 4 KiB in 250 folders: with the folders' own records that is
    // exactly the 100,000 records an archive's catalogue holds.
    for (int g = 0; g < 250; ++g) {
        const std::string dir = "folder" + std::to_string(g);
        fs::create_directories(tree / dir);
        TEntry group = Group(dir, {});
        for (int f = 0; f < 399; ++f) {
            std::size_t size = 200 + (c.Seed * 2654435761u) % (4096 - 200);
            AddFile(group, tree / dir, "f" + std::to_string(f) + ".txt", TextData(size, c.Seed),
                    false);
            ++c.Seed;
        }
        c.Root.Children.push_back(std::move(group));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dorvane-bench-corpus compressed|stored|small|single OUTDIR\n");
        return 2;
    }
    const std::string kind = argv[1];
    const fs::path out = argv[2];
    const fs::path tree = out / "tree";
    fs::remove_all(out);
    fs::create_directories(tree);
    TCorpus c;
    if (kind == "single") {
        TBytes data = TextData(200u << 20, 77);
        for (std::size_t i = 0; i < data.size(); i += 4096) // some binary stretches as well
            data[i] = static_cast<std::uint8_t>(i >> 12);
        WriteFile((tree / "single.bin").string(), data);
        WriteFile((out / "single.zl").string(), Zl02(data));
        return 0;
    }
    if (kind == "catalogue") {
        // 100,000 item records of a kind that writes nothing: the cost of reading a catalogue.
        for (int i = 0; i < 100000; ++i)
            c.Root.Children.push_back(OtherKind("item" + std::to_string(i), 0));
        WriteFile((out / "corpus.pkg").string(), BuildArchive(c.Root).Bytes);
        return 0;
    }
    if (kind == "big-stored" || kind == "big-compressed") {
        // One 1 GiB item, for memory and throughput measurements.
        TBytes data = TextData(1u << 30, 99);
        for (std::size_t i = 0; i < data.size(); i += 4096)
            data[i] = static_cast<std::uint8_t>(i >> 12);
        c.Root.Children.push_back(kind == "big-stored" ? Stored("big.bin", data)
                                                       : Compressed("big.bin", data));
        data = {};
        WriteFile((out / "corpus.pkg").string(), BuildArchive(c.Root).Bytes);
        return 0;
    }
    if (kind == "compressed" || kind == "stored")
        MakeLarge(tree, c, kind == "compressed");
    else if (kind == "small")
        MakeSmall(tree, c);
    else {
        std::fprintf(stderr, "dorvane-bench-corpus: unknown corpus '%s'\n", kind.c_str());
        return 2;
    }
    WriteFile((out / "corpus.pkg").string(), BuildArchive(c.Root).Bytes);
    return 0;
}
