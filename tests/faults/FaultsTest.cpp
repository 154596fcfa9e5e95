// Faults from the system: each leaves the file it replaces intact and no half file.
//
// Faults from the system: a full disk, no file handles left, a destination that vanishes or
// turns read-only, an input that shrinks, a run killed mid-write. Each leaves the file it was
// to replace intact and no half-written file behind.
#include "tests/faults/FaultHelpers.h"
#include "tests/support/FaultyFileSystem.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

// The system's failures, made by a file system that fails chosen calls: each row arranges one,
// runs the archive and checks the error, what stands in the destination afterwards, and that
// no temporary file is left.
TEST(Faults, SystemFailuresEndTheRunWithNothingLost) {
    using TCall = TFaultyFileSystem::TCall;
    const TBytes big = NoiseData(3 << 20, 5);
    std::vector<TFailureCase> cases = {
        {"disk fills during a new stored item",
         {Stored("big", big)},
         false,
         [](auto& fs, auto&) { fs.FillAfter(1 << 20); },
         "Disk full",
         {}},
        {"disk fills during a replaced stored item",
         {Stored("big", big)},
         true,
         [](auto& fs, auto&) { fs.FillAfter(1 << 20); },
         "Disk full",
         {"big"}},
        {"disk fills during a new compressed item",
         {Compressed("big", big)},
         false,
         [](auto& fs, auto&) { fs.FillAfter(1 << 20); },
         "Disk full",
         {}},
        {"disk fills during a replaced compressed item",
         {Compressed("big", big)},
         true,
         [](auto& fs, auto&) { fs.FillAfter(1 << 20); },
         "Disk full",
         {"big"}},
        {"file size limit reached mid-file",
         {Stored("big", big)},
         false,
         [](auto& fs, auto&) { fs.FillAfter(1 << 20, EFBIG); },
         "Disk full",
         {}},
        // A file that took nothing at all was refused, not cut short: the system's own error.
        {"disk full before the first byte",
         {Stored("big", big)},
         false,
         [](auto& fs, auto&) { fs.FillAfter(0); },
         "I/O error 28",
         {}},
        {"disk fills with hidden temporary names",
         {Stored("big", big)},
         true,
         [](auto& fs, auto&) {
             fs.Fail(TCall::CreateUnnamed, EOPNOTSUPP);
             fs.FillAfter(1 << 20);
         },
         "Disk full",
         {"big"}},
        {"no handle left for the output file",
         {Stored("a", "x")},
         false,
         [](auto& fs, auto&) { fs.Fail(TCall::CreateUnnamed, EMFILE); },
         "Too many open files",
         {}},
        {"no handle left for the group's folder",
         {Stored("a", "x")},
         false,
         [](auto& fs, auto&) {
             fs.Fail(TCall::OpenBeneath, EMFILE);
             fs.Fail(TCall::Duplicate, EMFILE);
         },
         "Too many open files",
         {}},
        // b, too large to be written ahead on the second thread, is made only once a is named:
        // two small files may be made in either order.
        {"the destination turns read-only after the first file",
         {Stored("a", "1"), Stored("b", big)},
         false,
         [](auto& fs, auto&) { fs.Fail(TCall::CreateUnnamed, EROFS, 1); },
         "File access denied",
         {"a"}},
        {"the archive cannot be read",
         {Stored("a", "x")},
         false,
         [](auto& fs, auto&) { fs.Fail(TCall::ReadAt, EIO); },
         "I/O error 5",
         {}},
        {"the system declines copies from file to file",
         {Stored("big", big)},
         true,
         [](auto& fs, auto&) { fs.Fail(TCall::CopyRange, EXDEV); },
         "",
         {"big"}},
        {"no unnamed files on this file system",
         {Stored("big", big), Compressed("c", big)},
         true,
         [](auto& fs, auto&) { fs.Fail(TCall::CreateUnnamed, EOPNOTSUPP); },
         "",
         {"big", "c"}},
        // As Windows' layer over a file system without them refuses a link.
        {"no links on this file system, refused as access",
         {Stored("a", "1"), Compressed("c", big)},
         false,
         [](auto& fs, auto&) {
             fs.Fail(TCall::CreateUnnamed, EOPNOTSUPP);
             fs.Fail(TCall::Link, EACCES);
         },
         "",
         {"a", "c"}},
        {"a folder that takes no name at all",
         {Stored("a", "1")},
         false,
         [](auto& fs, auto&) {
             fs.Fail(TCall::CreateUnnamed, EOPNOTSUPP);
             fs.Fail(TCall::Link, EACCES);
             fs.Fail(TCall::Rename, EACCES);
         },
         "File access denied",
         {}},
    };
    for (auto& c : SystemFailureCases(big))
        cases.push_back(std::move(c));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out";
        WriteFile(dir / "in.pkg", BuildArchive(Group("", c.Items)).Bytes);
        std::filesystem::create_directories(out);
        if (c.Replacing)
            WriteFile(dir / "out/big", ToBytes("the old content"));
        TFaultyFileSystem fs;
        c.Arrange(fs, out);
        TFakeOps ops;
        EXPECT_EQ(RunArchiveFile(ops, dir / "in.pkg", out, fs).Error.value_or(""), c.Error);
        if (!Exists(out)) {
            EXPECT_TRUE(c.Left.empty());
            continue;
        }
        EXPECT_EQ(ListDir(out), c.Left);
        if (c.Error.empty()) {
            for (const auto& item : c.Items)
                EXPECT_EQ(ReadFile(out + NativePath("/") + item.Name), item.Data) << item.Name;
        } else if (c.Replacing) {
            EXPECT_EQ(Slurp(dir / "out/big"), "the old content");
        }
    }
}

// A single ZL02 file is inflated straight into its output file's pages, which are reserved
// first; where that cannot be done, it is written as any other file. Either way the output is
// whole or absent, and a replaced file survives a failure.
TEST(Faults, SingleFilesFallBackToPlainWritesOrFailWithNothingLost) {
    using TCall = TFaultyFileSystem::TCall;
    const TBytes data = TextData(3 << 20, 7);
    struct TCase {
        const char* Name;
        bool Zl01;
        bool Replacing;
        std::function<void(TFaultyFileSystem&)> Arrange;
        std::string Error;
        bool Mapped; // written through memory, where the file system allows it
    };
    const TCase cases[] = {
        {"written through memory", false, false, [](auto&) {}, "", true},
        {"replacing through memory", false, true, [](auto&) {}, "", true},
        {"ZL01 declares no size", true, false, [](auto&) {}, "", false},
        {"no room can be reserved", false, false,
         [](auto& fs) { fs.Fail(TCall::Reserve, EOPNOTSUPP); }, "", false},
        {"the file cannot be mapped", false, true, [](auto& fs) { fs.Fail(TCall::Map, ENODEV); },
         "", false},
        // The pages are then brought in by the inflating itself.
        {"the system cannot bring the pages in ahead", false, false,
         [](auto& fs) { fs.Fail(TCall::BringIn, EINVAL); }, "", true},
        {"no unnamed files on this file system", false, true,
         [](auto& fs) { fs.Fail(TCall::CreateUnnamed, EOPNOTSUPP); }, "", false},
        {"disk full for a new file", false, false, [](auto& fs) { fs.FillAfter(1 << 20); },
         "Disk full", false},
        {"disk full for a replaced file", false, true, [](auto& fs) { fs.FillAfter(1 << 20); },
         "Disk full", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out";
        WriteFile(dir / "rus.dat", c.Zl01 ? Zl01(data) : Zl02(data));
        std::filesystem::create_directories(out);
        if (c.Replacing)
            WriteFile(out + NativePath("/rus.dat"), ToBytes("the old content"));
        TFaultyFileSystem fs;
        c.Arrange(fs);
        TFakeOps ops;
        EXPECT_EQ(RunZlFile(ops, dir / "rus.dat", out, fs).value_or(""), c.Error);
        if (c.Error.empty())
            EXPECT_EQ(ReadFile(out + NativePath("/rus.dat")), data);
        else if (c.Replacing)
            EXPECT_EQ(Slurp(out + NativePath("/rus.dat")), "the old content");
        else
            EXPECT_FALSE(Exists(out + NativePath("/rus.dat")));
        EXPECT_TRUE(NoTemporaries(out));
        // A mapping made is released; the plain path writes.
        const bool mapped = c.Mapped && KeepsReservedRoom(out);
        EXPECT_EQ(fs.Calls(TCall::Unmap), mapped ? 1u : 0u);
        EXPECT_EQ(fs.Calls(TCall::Write) == 0, mapped);
    }
}

TEST(Faults, InputShrinksDuringTheRun) {
    // b is larger than the input's buffer, so its data and g's header are read after the cut.
    const TBytes big = TextData(1 << 20);
    const auto archive = BuildArchive(
        Group("", {Stored("a", "first"), Stored("b", big), Group("g", {Stored("c", "x")})}));
    struct TCase {
        const char* Name;
        std::size_t KeepBytes;
        std::string Error;
        std::size_t GoodBytesOfB;
    };
    const std::size_t bData = archive.Places.at("b").DataAt + 4;
    const TCase cases[] = {
        // b comes out short (zeros after the cut), then g's header is gone.
        {"cut inside b's data", bData + 300000, "Read beyond end of file", 300000},
        {"cut before g's header", archive.Places.at("g").DataAt, "Read beyond end of file",
         big.size()},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.pkg", archive.Bytes);
        TFakeOps ops;
        bool cut = false;
        ops.OnPump = [&](TFakeOps&) {
            if (!cut)
                std::filesystem::resize_file(dir / "in.pkg", c.KeepBytes);
            cut = true;
        };
        EXPECT_EQ(Unpack(dir / "in.pkg", dir / "out", ops), c.Error) << c.Name;
        EXPECT_EQ(Slurp(dir / "out/a"), "first") << c.Name;
        TBytes expected(big.begin(), big.begin() + long(c.GoodBytesOfB));
        expected.resize(big.size(), 0);
        EXPECT_EQ(ReadFile(dir / "out/b"), expected) << c.Name;
    }
}

// Files written ahead of their turn read their own data and large ones are copied side by side:
// whatever such a file meets is met at its turn, with the files before it named and none after.
TEST(Faults, FilesWrittenAheadMeetWhatTheyMeetAtTheirTurn) {
    using TCall = TFaultyFileSystem::TCall;
    // Twenty files too large to be handed over from the input's buffer, read where written.
    std::vector<TEntry> small;
    for (int i = 0; i < 20; ++i)
        small.push_back(Stored("f" + std::to_string(100 + i), TextData(9000 + i, i + 1)));
    // Large stored files in a row, each copied beside the one before it.
    std::vector<TEntry> large;
    for (int i = 0; i < 6; ++i)
        large.push_back(
            Stored("L" + std::to_string(i), NoiseData((300 << 10) + i * 250000, i + 7)));
    struct TCase {
        const char* Name;
        const std::vector<TEntry>& Items;
        std::function<void(TFaultyFileSystem&, const TArchive&)> Arrange;
        std::string Error;
        std::size_t Named; // the first so many items come out whole, and nothing else
    };
    const TCase cases[] = {
        {"the disk cannot read one small file's data", small,
         [](auto& fs, const TArchive& a) { fs.FailReadsAt(a.Places.at("f110").DataAt + 4, EIO); },
         "I/O error 5", 10},
        {"the disk cannot read one large file's data, copied through memory", large,
         [](auto& fs, const TArchive& a) {
             fs.Fail(TCall::CopyRange, EXDEV);
             fs.FailReadsAt(a.Places.at("L3").DataAt + 4, EIO);
         },
         "I/O error 5", 3},
        {"the system declines copies file to file: large files go through memory", large,
         [](auto& fs, const TArchive&) { fs.Fail(TCall::CopyRange, EXDEV); }, "", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out";
        const TArchive archive = BuildArchive(Group("", c.Items));
        WriteFile(dir / "in.pkg", archive.Bytes);
        TFaultyFileSystem fs;
        c.Arrange(fs, archive);
        TFakeOps ops;
        EXPECT_EQ(RunArchiveFile(ops, dir / "in.pkg", out, fs).Error.value_or(""), c.Error);
        Lines named;
        for (std::size_t i = 0; i < c.Named; ++i) {
            named.push_back(c.Items[i].Name);
            EXPECT_EQ(ReadFile(out + NativePath("/") + c.Items[i].Name), c.Items[i].Data)
                << c.Items[i].Name;
        }
        EXPECT_EQ(ListDir(out), named);
    }
}

// The run writes from two threads: the full disk gives out the room it has once, however the
// writes of the two interleave.
TEST(Faults, AFullDiskGivesItsRoomOnceToTwoThreads) {
    constexpr std::uint64_t Room = 20000;
    TTempDir dir;
    TFaultyFileSystem fs;
    fs.FillAfter(Room);
    const auto fill = [&](const std::string& name) {
        TSysFile file = NoFile, folder = NoFile;
        ASSERT_EQ(fs.OpenFolder(dir.Path(), folder), 0);
        ASSERT_EQ(fs.CreateIn(folder, name, TCreate::Exclusive, file), 0);
        std::size_t done = 0;
        while (fs.Write(file, "x", 1, done) == 0 && done == 1) {
        }
        fs.Close(file);
        fs.Close(folder);
    };
    std::thread other(fill, "a");
    fill("b");
    other.join();
    EXPECT_EQ(std::filesystem::file_size(dir / "a") + std::filesystem::file_size(dir / "b"), Room);
}

TEST(Faults, TheArchiveIsNeverReplacedByAnItemOfItsOwn) {
    TTempDir dir;
    std::filesystem::create_directories(dir / "out");
    const TBytes archive =
        BuildArchive(Group("", {Stored("first", "1"), Stored("self.pkg", "item")})).Bytes;
    WriteFile(dir / "out/self.pkg", archive);
    TFakeOps ops;
    EXPECT_EQ(Unpack(dir / "out/self.pkg", dir / "out", ops), "Cannot replace the input file");
    EXPECT_EQ(ReadFile(dir / "out/self.pkg"), archive);
    EXPECT_EQ(ListDir(dir / "out"), (Lines{"first", "self.pkg"}));
}

} // namespace

namespace {

TEntry Declaring(TEntry e, std::uint32_t size) {
    e.Size = size;
    return e;
}

} // namespace

// What a run will write is known from the catalogue before its first file: a run that cannot fit
// ends before writing anything, giving both figures. A file already where an item goes gives its
// room back (or, kept, is not written at all).
TEST(Faults, ARunThatCannotFitEndsBeforeWritingAnything) {
    struct TCase {
        const char* Name;
        std::vector<TEntry> Items;
        std::uint64_t Free;
        TUnpackChoice Choice;
        std::vector<std::string> There; // files standing in the destination, 2 KiB each
        std::optional<std::string> Error;
        unsigned Written = 0;
        bool Raw = false; // compressed items copied as stored
    };
    const TBytes kib(1024, 'k');
    // Declares one byte, and its one chunk's word says 4 KiB: a raw copy writes all of them.
    TEntry longChunk = Declaring(Compressed("c", TBytes(1, 'c')), 1);
    longChunk.ChunkList = std::vector<TBytes>{TBytes(4096, 'z')};
    const std::vector<TEntry> small = {Stored("a", kib), Stored("b", kib),
                                       Group("g", {Compressed("c", TBytes(2048, 'c'))})};
    std::vector<TEntry> bomb;
    for (int i = 0; i < 40; ++i)
        bomb.push_back(Declaring(Stored("x" + std::to_string(i), "x"), 0x7FFFFFFF));
    const TCase cases[] = {
        {"just fits", small, 4096, {}, {}, std::nullopt, 3},
        {"one byte short",
         small,
         4095,
         {},
         {},
         "Not enough free space: the files need 4096 bytes, 4095 bytes is free"},
        {"the selection counts alone", small, 2048, {{"a", "b"}}, {}, std::nullopt, 2},
        {"the selection counts alone, short",
         small,
         2047,
         {{"g"}},
         {},
         "Not enough free space: the files need 2048 bytes, 2047 bytes is free"},
        {"replaced files give their room back", small, 1024, {}, {"g/c", "a"}, std::nullopt, 3},
        {"kept files are not written", small, 1024, {{}, true}, {"g/c", "b"}, std::nullopt, 1},
        {"a figure for people",
         small,
         1000,
         {},
         {},
         "Not enough free space: the files need 4.0 KiB, 1000 bytes is free"},
        {"forty items declaring 2 GiB each",
         bomb,
         1ull << 30,
         {},
         {},
         "Not enough free space: the files need 80.0 GiB, 1.0 GiB is free"},
        {"a raw copy counts the chunks it copies",
         {longChunk},
         4096,
         {},
         {},
         std::nullopt,
         1,
         true},
        {"a raw copy counts the chunks it copies, short",
         {longChunk},
         4095,
         {},
         {},
         "Not enough free space: the files need 4096 bytes, 4095 bytes is free",
         0,
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out";
        for (const std::string& file : c.There) {
            std::filesystem::create_directories(PathOf(out) / PathOf(file).parent_path());
            WriteFile(out + "/" + file, TBytes(2048, 'o'));
        }
        TFaultyFileSystem fs;
        fs.SetFreeSpace(c.Free);
        TFakeOps ops;
        ops.Raw = c.Raw;
        const auto run =
            RunArchive(dir, BuildArchive(Group("", c.Items)).Bytes, ops, out, fs, c.Choice);
        EXPECT_EQ(run.Error, c.Error);
        if (c.Error) {
            EXPECT_EQ(run.Lines, Lines{"GRP : " + out});
            EXPECT_EQ(ListDir(out).size(), c.There.empty() ? 0u : 1u);
        } else {
            EXPECT_EQ(run.Tally.Files, c.Written);
        }
    }
}
