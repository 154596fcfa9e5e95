// The benchmark's corpus writer.
//
// Writes one benchmark corpus: the same file tree as plain files (for zip and tar to pack) and
// as a PKG archive, or, for "single", one large ZL02 file and its plain content.
//   dorvane-bench-corpus KIND OUTDIR [SCALE]
// KIND is compressed, stored, small, scattered, single, big-stored, big-compressed or catalogue,
// or a tree of stored files shaped as game data has them, named SIZES-PER[-scattered]: SIZES is
// small (200 B to 4 KiB, 30,000 files) or medium (16 KiB to 64 KiB, 6,000 files), PER the files
// in each folder (small-100, medium-1000-scattered); fewer files where 999 folders hold no more.
// SCALE is the number of folders for small and scattered (250), and the item's size in MiB for
// big-stored and big-compressed (1024): the growth measurements vary it.
#include "tests/fixtures/ArchiveBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

void MakeSmall(const fs::path& tree, TCorpus& c, int folders) {
    // 399 files of 200 B to 4 KiB in each folder: with 250 folders and the folders' own records
    // that is exactly the 100,000 records an archive's catalogue holds.
    for (int g = 0; g < folders; ++g) {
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

// A tree shape: so many files of sizes in [Min, Max) in each folder.
struct TShape {
    int Files = 0;
    int PerFolder = 0;
    std::size_t Min = 0, Max = 0;
    bool Scattered = false;
};

// Parses SIZES-PER[-scattered]; false for any other name.
bool ParseShape(const std::string& kind, TShape& shape) {
    const std::size_t dash = kind.find('-');
    if (dash == std::string::npos)
        return false;
    const std::string sizes = kind.substr(0, dash);
    std::string rest = kind.substr(dash + 1);
    if (const std::size_t tail = rest.find("-scattered");
        tail != std::string::npos && tail + 10 == rest.size()) {
        shape.Scattered = true;
        rest.resize(tail);
    }
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos)
        return false;
    shape.PerFolder = std::atoi(rest.c_str());
    if (sizes == "small")
        shape = {30000, shape.PerFolder, 200, 4096, shape.Scattered};
    else if (sizes == "medium")
        shape = {6000, shape.PerFolder, 16u << 10, 64u << 10, shape.Scattered};
    else
        return false;
    // A catalogue holds at most 1,000 groups, the root among them.
    shape.Files = std::min(shape.Files, 999 * shape.PerFolder);
    return shape.PerFolder > 0;
}

void MakeShape(const fs::path& tree, TCorpus& c, const TShape& shape) {
    for (int done = 0, g = 0; done < shape.Files; ++g) {
        const std::string dir = "folder" + std::to_string(g);
        fs::create_directories(tree / dir);
        TEntry group = Group(dir, {});
        for (int f = 0; f < shape.PerFolder && done < shape.Files; ++f, ++done) {
            const std::size_t size = shape.Min + (c.Seed * 2654435761u) % (shape.Max - shape.Min);
            AddFile(group, tree / dir, "f" + std::to_string(f) + ".txt", TextData(size, c.Seed),
                    false);
            ++c.Seed;
        }
        c.Root.Children.push_back(std::move(group));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: dorvane-bench-corpus KIND OUTDIR [SCALE]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const fs::path out = argv[2];
    const int scale = argc == 4 ? std::atoi(argv[3]) : 0;
    if (argc == 4 && scale <= 0) {
        std::fprintf(stderr, "dorvane-bench-corpus: the scale must be a positive number\n");
        return 2;
    }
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
        // One large item (1 GiB unless scaled), for memory and throughput measurements.
        const std::size_t mib = scale > 0 ? static_cast<std::size_t>(scale) : 1024;
        if (mib >= 2048) {
            std::fprintf(stderr, "dorvane-bench-corpus: an item holds less than 2048 MiB\n");
            return 2;
        }
        TBytes data = TextData(mib << 20, 99);
        for (std::size_t i = 0; i < data.size(); i += 4096)
            data[i] = static_cast<std::uint8_t>(i >> 12);
        c.Root.Children.push_back(kind == "big-stored" ? Stored("big.bin", data)
                                                       : Compressed("big.bin", data));
        data = {};
        WriteFile((out / "corpus.pkg").string(), BuildArchive(c.Root).Bytes);
        return 0;
    }
    TShape shape;
    if (kind == "compressed" || kind == "stored")
        MakeLarge(tree, c, kind == "compressed");
    else if (kind == "small" || kind == "scattered")
        MakeSmall(tree, c, scale > 0 ? scale : 250);
    else if (ParseShape(kind, shape))
        MakeShape(tree, c, shape);
    else {
        std::fprintf(stderr, "dorvane-bench-corpus: unknown corpus '%s'\n", kind.c_str());
        return 2;
    }
    const TDataOrder order =
        kind == "scattered" || shape.Scattered ? TDataOrder::Scattered : TDataOrder::Walk;
    WriteFile((out / "corpus.pkg").string(), BuildArchive(c.Root, order).Bytes);
    return 0;
}
