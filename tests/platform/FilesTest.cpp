// The input file's buffered reads, output files named only when whole, the free space.
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/RangeCopy.h"
#include "platform/RunError.h"
#include "tests/fixtures/ZlBuilder.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace dorvane;
using namespace dorvane::fixtures;
using dorvane::test::ErrorOf;
using dorvane::test::Exists;
using dorvane::test::ListDir;
using dorvane::test::MakeReadOnly;
using dorvane::test::PathOf;
using dorvane::test::TTempDir;

namespace {

// Writes known bytes to a fresh temporary folder, runs them through the input and output files,
// and compares the results with the source data or the expected error text. Input tests seek, read
// and check both the bytes and the position left behind. Output tests open a target, write, and
// commit a size, after which the file is read back under its own name. Refused operations go
// through ErrorOf, where an empty text means success.
TEST(InputFile, StrictReadsFailAtTheEndTolerantReadsReturnWhatThereIs) {
    TTempDir dir;
    WriteFile(dir / "in", ToBytes("\x01\x02\x03\x04\x05\x06"));
    TInputFile in(dir / "in");
    EXPECT_EQ(in.ReadWord(), 0x04030201u);
    std::uint32_t word = 7;
    // The failed read sets the word to 0; it starts as 7 so that a value left untouched would
    // show.
    EXPECT_FALSE(in.ReadWordTolerant(word)); // two bytes left
    EXPECT_EQ(word, 0u);

    // Goes back to the same two leftover bytes, so that strict and tolerant reads are compared on
    // equal input.
    in.Seek(4);
    EXPECT_EQ(ErrorOf([&] { in.ReadWord(); }), "Read beyond end of file");
    in.Seek(100); // past the end: the seek itself succeeds
    std::uint8_t buf[8];
    EXPECT_EQ(in.ReadTolerant(buf, 8), 0u);
    // A seek past the end is fine, but an offset of 2 GiB or more is refused whatever the file's
    // size.
    EXPECT_EQ(ErrorOf([&] { in.Seek(0x80000000u); }), "I/O error 22");
}

TEST(InputFile, LargeAndBufferedReadsAgree) {
    TTempDir dir;
    TBytes data = NoiseData(3 * TInputFile::BufferSize + 17);
    WriteFile(dir / "in", data);
    TInputFile in(dir / "in");
    in.Seek(5);
    TBytes big(TInputFile::BufferSize * 2);
    ASSERT_EQ(in.ReadTolerant(big.data(), big.size()), big.size());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), data.begin() + 5));
    // Room for two buffers, though only BufferSize + 12 bytes are left: 3 buffers + 17, less the 5
    // skipped and the 2 buffers read. The count returned must be the short one.
    TBytes rest(2 * TInputFile::BufferSize);
    std::size_t left = data.size() - 5 - big.size();
    ASSERT_EQ(in.ReadTolerant(rest.data(), rest.size()), left);
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + static_cast<long>(left),
                           data.begin() + 5 + static_cast<long>(big.size())));
}

// Reads jump about and run on from one another, as the walk's do: within the buffer, just past
// its end, a page away, backwards, across the file's end. Each must give the file's bytes.
TEST(InputFile, ReadsAnywhereGiveTheFileBytes) {
    TTempDir dir;
    const TBytes data = NoiseData(3 * TInputFile::BufferSize + 1000, 5);
    WriteFile(dir / "in", data);
    TInputFile in(dir / "in");
    const std::size_t page = TInputFile::PageSize, buffer = TInputFile::BufferSize;
    struct TRead {
        std::uint64_t At;
        std::size_t Count;
    };
    // One input file serves all the reads, so each meets the buffer as the one before left it and
    // the order matters. For example, {buffer - 8, 16} takes 8 bytes on either side of the first
    // buffer's end, and {buffer + 8, 4} carries on exactly where it stopped.
    const TRead reads[] = {
        {0, 12},
        {12, 300},
        {buffer - 8, 16},
        {buffer + 8, 4},
        {5 * page, 10},
        {5 * page + 10, 3 * page},
        {8 * page + page, 1},
        {8 * page + 2 * page + 1, page},
        {100, 100},
        {2 * buffer + 3, buffer - 1},
        {3 * buffer - 2, buffer},
        {data.size() - 3, 10},
        {7, buffer},
        {0, 1},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::to_string(r.At) + "+" + std::to_string(r.Count));
        in.Seek(static_cast<std::uint32_t>(r.At));
        TBytes got(r.Count);
        const std::size_t expected = std::min<std::size_t>(r.Count, data.size() - r.At);
        ASSERT_EQ(in.ReadTolerant(got.data(), got.size()), expected);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(expected),
                               data.begin() + static_cast<long>(r.At)));
        // The position moves by the bytes given, not those asked for: 10 bytes asked 3 before the
        // end leave it at the end.
        EXPECT_EQ(in.Position(), r.At + expected);
    }
}

TEST(InputFile, OpenErrorsUseTheSystemTexts) {
    TTempDir dir;
    EXPECT_EQ(ErrorOf([&] { TInputFile f(dir / "missing.pkg"); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { TInputFile f(dir / "no/missing.pkg"); }), "Invalid filename");
    // A folder is refused as soon as it is opened as input, not at the first read.
    EXPECT_EQ(ErrorOf([&] { TInputFile f(dir.Path()); }), "File access denied");
    EXPECT_EQ(ErrorOf([&] { TInputFile f(""); }), "Invalid filename");
    // The name alone has 260 characters, so the path is over the limit wherever the temporary
    // folder lies.
    EXPECT_EQ(ErrorOf([&] { TInputFile f(dir / std::string(260, 'a')); }), "Invalid filename");
}

// The room a run checks before writing is the disk's, as the system tells it to anyone.
TEST(FileSystem, FreeSpaceIsTheDisksOwn) {
    TTempDir dir;
    TSysFile folder = NoFile;
    ASSERT_EQ(RealFileSystem().OpenFolder(dir.Path(), folder), 0);
    const TOpenFile held(RealFileSystem(), folder);
    std::uint64_t free = 0;
    ASSERT_EQ(RealFileSystem().FreeSpace(folder, free), 0);
    const std::uint64_t expected = std::filesystem::space(PathOf(dir.Path())).available;
    // Other programs write meanwhile.
    const std::uint64_t slack = 64u << 20;
    EXPECT_GT(free, 0u);
    // The slack is added to the smaller side each time; subtracting it from an unsigned size could
    // wrap below zero on a nearly full disk.
    EXPECT_LE(free, expected + slack);
    EXPECT_GE(free + slack, expected);
}

TEST(OutputFile, RefusesTargetsThatMustNotBeReplaced) {
    TTempDir dir;
    WriteFile(dir / "ro.bin", ToBytes("keep"));
    MakeReadOnly(dir / "ro.bin");
    std::filesystem::create_directory(PathOf(dir / "folder"));
    const std::pair<std::string, std::string> cases[] = {
        {dir / "ro.bin", "File access denied"}, // even for root
        {dir / "folder", "File access denied"}, {dir / "missing/x.bin", "Invalid filename"},
        {dir / "ro.bin/x", "Invalid filename"}, {dir / "", "File access denied"},
    };
    // Nothing is written or committed here: the constructor itself must refuse the target, before
    // any work is spent on it.
    for (const auto& [path, text] : cases)
        EXPECT_EQ(ErrorOf([&] { TOutputFile out(path); }), text) << path;
    EXPECT_EQ(ReadFile(dir / "ro.bin"), ToBytes("keep"));
}

// Writing back over what was written (a header patched once its items are known) stays within
// it: a write that would reach past it is the caller's fault, refused before any byte changes.
TEST(OutputFile, WritesAtAPositionStayWithinWhatWasWritten) {
    // The end of the write decides: 3 + 3 = 6 just fits, 4 + 3 = 7 does not. An empty write may
    // start at 6 but not at 7. UINT64_MAX + 1 wraps to 0, so a check that merely compared the sum
    // with 6 would let that row through.
    struct {
        std::uint64_t At;
        std::string Bytes;
        const char* Error;
        const char* After;
    } const cases[] = {
        {0, "ABCDEF", "", "ABCDEF"},
        {3, "XYZ", "", "abcXYZ"},
        {6, "", "", "abcdef"},
        {4, "XYZ", "I/O error 22", "abcdef"},
        {6, "X", "I/O error 22", "abcdef"},
        {7, "", "I/O error 22", "abcdef"},
        {UINT64_MAX, "X", "I/O error 22", "abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.At) + " " + c.Bytes);
        TTempDir dir;
        TOutputFile out(dir / "f");
        out.Write("abcdef", 6);
        EXPECT_EQ(ErrorOf([&] { out.WriteAt(c.Bytes.data(), c.Bytes.size(), c.At); }), c.Error);
        // The commit follows refused writes as well, which shows that a refusal leaves the output
        // usable and its 6 bytes intact.
        out.Commit(6);
        EXPECT_EQ(dorvane::test::Slurp(dir / "f"), c.After);
    }
}

TEST(OutputFile, PathLimitIs259Characters) {
    TTempDir dir;
    std::string base = dir.Path();
    // Folders of up to 200 bytes each bring the path to exactly 259 characters.
    std::string folder = JoinPath(base, std::string(200, 'd'));
    ASSERT_TRUE(std::filesystem::create_directory(PathOf(folder)));
    // With a base of 20 bytes the folder has 20 + 1 + 200 = 221, leaving 37 letters after the
    // separator: 221 + 1 + 37 = 259. The base may take at most 57 bytes, or the unsigned count
    // would wrap.
    std::string at259 = JoinPath(folder, std::string(259 - folder.size() - 1, 'f'));
    ASSERT_EQ(at259.size(), 259u);
    EXPECT_EQ(ErrorOf([&] {
                  TOutputFile out(at259);
                  // Committing an empty file shows that a path at the limit can really be created,
                  // not just that it passes the length check.
                  out.Commit(0);
              }),
              "");
    EXPECT_EQ(ErrorOf([&] { TOutputFile out(at259 + "g"); }), "Invalid filename");
    // Characters, not bytes: 259 two-byte characters are still within the limit.
    EXPECT_EQ(ErrorOf([&] { TInputFile in(JoinPath(folder, "Я")); }), "File not found");
}

TEST(OutputFile, CopyRangeTakesWhatTheInputHolds) {
    TTempDir dir;
    TBytes data = NoiseData(2 * TInputFile::BufferSize + 100);
    WriteFile(dir / "in", data);
    // The three counts stay within one buffer, run just over one, and ask for more than the input
    // holds.
    for (std::uint64_t count : {std::uint64_t(10), std::uint64_t(TInputFile::BufferSize + 3),
                                std::uint64_t(data.size() + 1000)}) {
        TInputFile in(dir / "in");
        in.Seek(7);
        TOutputFile out(dir / "out");
        std::uint64_t copied = CopyRange(in, count, out);
        // Commits what was copied, not what was asked for: a larger size would extend the file
        // with zeros. The last count asks for data.size() + 1000 but only data.size() - 7 bytes
        // follow the seek.
        out.Commit(copied);
        std::uint64_t expected = std::min<std::uint64_t>(count, data.size() - 7);
        EXPECT_EQ(copied, expected);
        EXPECT_EQ(ReadFile(dir / "out"),
                  TBytes(data.begin() + 7, data.begin() + 7 + static_cast<long>(expected)));
        // The input stands just after the last byte copied, so a caller can read on from there.
        EXPECT_EQ(in.Position(), 7 + expected);
    }
}

} // namespace
