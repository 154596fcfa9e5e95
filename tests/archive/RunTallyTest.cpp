// An archive run's tally of the files, folders and bytes it wrote.
#include "archive/PkgUnpacker.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "tests/archive/WalkTrees.h"
#include "tests/support/HangGuard.h"
#include "tests/support/RunHelpers.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// The sizes of the files below `folder`, added up.
std::uint64_t BytesOnDisk(const std::string& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

// Files written (complete or not, passed over not), group folders walked below the
// destination, and the bytes of the files as written: a raw copy counts what it copied.
TEST(RunTally, CountsWhatWasWritten) {
    const TBytes content = TextData(70000);
    const std::uint64_t raw = ChunkStream(Chunks(content)).size() - 4; // from chunk 1's data
    TEntry far = Stored("cut", "0123456789");
    far.Offset = 0x7000000; // written as ten zeros, reported incomplete
    const TEntry tree = Group("", {
                                      Stored("a", "alpha"),
                                      Stored("../skip", "passed over"),
                                      Group("sub", {Compressed("c", content), far}),
                                      Group("empty", {}),
                                      Group("x/../..", {Stored("no", "not walked")}),
                                      OtherKind("k", 9),
                                  });
    struct TCase {
        const char* Name;
        TEntry Root;
        bool Raw;
        std::size_t CutEnd; // bytes taken off the archive's end
        std::string Error;
        std::uint32_t Files, Folders;
        std::uint64_t Bytes;
    };
    const TCase cases[] = {
        {"decompressed", tree, false, 0, "Incomplete files: 1", 3, 2, 5 + 70000 + 10},
        {"raw copy", tree, true, 0, "Incomplete files: 1", 3, 2, 5 + raw + 10},
        {"raw copy cut by the archive end",
         Group("", {Stored("a", "alpha"), Compressed("c", content)}), true, 100,
         "Incomplete files: 1", 2, 0, 5 + raw - 100},
        {"a sample tree", SampleTree(), false, 0, "", 4, 2, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        ops.Raw = c.Raw;
        TBytes bytes = BuildArchive(c.Root).Bytes;
        bytes.resize(bytes.size() - c.CutEnd);
        const auto run = RunArchive(dir, bytes, ops);
        EXPECT_EQ(run.Error.value_or(""), c.Error);
        EXPECT_EQ(run.Tally.Files, c.Files);
        EXPECT_EQ(run.Tally.Folders, c.Folders);
        EXPECT_EQ(run.Tally.Bytes, c.Bytes);
        EXPECT_EQ(run.Tally.Bytes, BytesOnDisk(dir / "out"));
    }
}

// Under Keep the files left as they stood are counted apart from the ones written, whichever
// way an item goes (a small stored file written ahead, a large one, a compressed one); without
// Keep none is.
TEST(RunTally, CountsTheFilesKeptApart) {
    const TEntry tree = Group("", {Stored("small", "abc"),
                                   Group("g", {Stored("big", TextData(TInputFile::BufferSize + 10)),
                                               Compressed("packed", TextData(70000))})});
    const std::uint64_t big = TInputFile::BufferSize + 10;
    struct TCase {
        const char* Name;
        bool Keep;
        std::vector<std::string> Removed; // from the first run's files before the second
        std::uint32_t Files, Kept;
        std::uint64_t Bytes;
    };
    const TCase cases[] = {
        {"all kept", true, {}, 0, 3, 0},
        {"the small one written", true, {"small"}, 1, 2, 3},
        {"the large one written", true, {"g/big"}, 1, 2, big},
        {"the compressed one written", true, {"g/packed"}, 1, 2, 70000},
        {"all written", true, {"small", "g/big", "g/packed"}, 3, 0, 3 + big + 70000},
        {"all replaced", false, {}, 3, 0, 3 + big + 70000},
    };
    const TBytes archive = BuildArchive(tree).Bytes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        const std::string out = dir / "out";
        const auto first = RunArchive(dir, archive, ops, out, RealFileSystem(), {{}, c.Keep});
        EXPECT_EQ(first.Tally.Kept, 0u);
        for (const std::string& name : c.Removed)
            std::filesystem::remove(PathOf(JoinPath(out, NativePath(name))));
        const auto run = RunArchive(dir, archive, ops, out, RealFileSystem(), {{}, c.Keep});
        EXPECT_EQ(run.Error, std::nullopt);
        EXPECT_EQ(run.Tally.Files, c.Files);
        EXPECT_EQ(run.Tally.Kept, c.Kept);
        EXPECT_EQ(run.Tally.Bytes, c.Bytes);
        EXPECT_EQ(run.Tally.Folders, 1u);
    }
}

TEST(RunTally, EachRunStartsFromNothing) {
    TTempDir dir;
    TFakeOps ops;
    TPkgUnpacker unpacker(ops);
    WriteFile(dir / "one.pkg", BuildArchive(SampleTree()).Bytes);
    WriteFile(dir / "two.pkg", BuildArchive(Group("", {Stored("only", "1")})).Bytes);
    {
        const THangGuard guard("the two runs", 2 * RunLimit);
        unpacker.UnpackPkg(dir / "one.pkg", dir / "out1");
        unpacker.UnpackPkg(dir / "two.pkg", dir / "out2");
    }
    EXPECT_EQ(unpacker.Tally().Files, 1u);
    EXPECT_EQ(unpacker.Tally().Folders, 0u);
    EXPECT_EQ(unpacker.Tally().Bytes, 1u);
    EXPECT_EQ(ops.RunReports.back().Progress.FilesDone, 1u);
}

} // namespace
