// Writes the sample files the first run opens.
//
// Writes the sample files that the first run opens: common.pkg (an archive with folders,
// stored and compressed items) and rus.dat (a "ZL02" file), into the folder given.
#include "tests/fixtures/ArchiveBuilder.h"

#include <cstdio>
#include <string>

using namespace dorvane::fixtures;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dorvane-make-samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    TEntry root = Group(
        "", {
                Stored("readme.txt", "Sample archive made by Dorvane's own tools.\n"),
                Group("data",
                      {
                          Compressed("units.txt", TextData(300000, 1)),
                          Stored("palette.bin", NoiseData(768, 2)),
                          Group("maps",
                                {
                                    Compressed("world.map", TextData(70000, 3)),
                                    Stored("small.map", TextData(4000, 4)),
                                }),
                      }),
                Group("\xD0\xE5\xF1\xF3\xF0\xF1\xFB",
                      {
                          // "Ресурсы" in Windows-1251
                          Stored("\xC8\xEC\xE5\xED\xE0.txt", "\xCA\xEE\xF0\xE4\xE0\xEB\xE8\xFF\n"),
                      }),
            });
    try {
        WriteFile(folder + "/common.pkg", BuildArchive(root).Bytes);
        WriteFile(folder + "/rus.dat", Zl02(TextData(120000, 5)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dorvane-make-samples: %s\n", e.what());
        return 1;
    }
    return 0;
}
