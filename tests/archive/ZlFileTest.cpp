// Single ZL files: both forms, the signature, files that yield nothing, what is read.
#include "archive/ZlFile.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// What the windows go by when a file is dropped or handed over: its first four bytes.
TEST(ZlFiles, StartsAsZlByTheSignatureAlone) {
    TTempDir dir;
    // Three bytes are too few for a signature, and letter case counts. What follows the fourth
    // byte does not: "ZL02xyz" passes although it holds no usable stream.
    const struct {
        const char* Head;
        bool Zl;
    } cases[] = {{"ZL01", true}, {"ZL02xyz", true}, {"ZL03", false},
                 {"ZL0", false}, {"zl01", false},   {"", false}};
    for (const auto& c : cases) {
        WriteFile(dir / "f", ToBytes(c.Head));
        EXPECT_EQ(StartsAsZl(dir / "f"), c.Zl) << c.Head;
    }
    // A path that cannot be read as a file answers false and does not throw, so a caller may ask
    // about any path it is given.
    EXPECT_FALSE(StartsAsZl(dir / "missing"));
    EXPECT_FALSE(StartsAsZl(dir.Path())); // a folder
}

TEST(ZlFiles, BothSignaturesUnpackUnderTheInputsName) {
    const TBytes data = TextData(300000, 6);
    for (bool zl01 : {true, false}) {
        // The one line's address is always 4, whatever the signature.
        for (bool shown : {false, true}) {
            SCOPED_TRACE(std::string(zl01 ? "ZL01" : "ZL02") + (shown ? ", address shown" : ""));
            TTempDir dir;
            TFakeOps ops;
            ops.Addr = shown;
            WriteFile(dir / "rus.dat", zl01 ? Zl01(data) : Zl02(data));
            // None of the folders a, b and dest exists yet, so this also checks that the run makes
            // the whole chain.
            ASSERT_EQ(RunZlFile(ops, dir / "rus.dat", dir / "a/b/dest"), std::nullopt);
            EXPECT_EQ(ReadFile(dir / "a/b/dest/rus.dat"), data);
            // With addresses off, only the bracketed part goes: its colon stays, which gives "ZL:
            // : " before the path.
            EXPECT_EQ(ops.Lines,
                      Lines{(shown ? "ZL:  [00000004]: " : "ZL: : ") + (dir / "a/b/dest/rus.dat")});
            // A single-file run reports through its one log line alone, so the status, progress
            // and pump callbacks must stay untouched.
            EXPECT_TRUE(ops.Statuses.empty());
            EXPECT_TRUE(ops.ProgressPos.empty());
            EXPECT_EQ(ops.Pumps, 0);
        }
    }
}

TEST(ZlFiles, FilesThatYieldNothingAreLoggedThenReported) {
    TBytes damaged = Zl02(TextData(5000));
    // Byte 20 lies well past the four-byte signature, so the file is still taken as ZL and the
    // failure has to come from unpacking it.
    damaged[20] ^= 0xFF;
    TBytes lower = Zl02(TextData(10));
    lower[1] = 'l';
    // Each case holds a label, the input's bytes and the expected error. The declared sizes sit
    // right at the edges: one byte over ZLOutMax, and 5001 and 4999 for data of 5000 bytes, so a
    // size that is off by one either way must fail.
    const std::tuple<const char*, TBytes, const char*> cases[] = {
        {"lower-case signature", lower, "Not a ZL file"},
        {"other bytes", ToBytes("PK\x03\x04 not ours"), "Not a ZL file"},
        {"three bytes", ToBytes("ZL0"), "Not a ZL file"},
        {"empty file", {}, "Not a ZL file"},
        {"damaged stream", damaged, "Damaged compressed data"},
        {"signature only", ToBytes("ZL02"), "Damaged compressed data"},
        {"declared over 256 MiB", Zl02Declared(TextData(10), ZLOutMax + 1),
         "Damaged compressed data"},
        {"declared longer than the data", Zl02Declared(TextData(5000), 5001),
         "Damaged compressed data"},
        {"declared shorter than the data", Zl02Declared(TextData(5000), 4999),
         "Damaged compressed data"},
        {"declared empty", Zl02Declared(TextData(10), 0), "Damaged compressed data"},
    };
    for (const auto& [name, bytes, error] : cases) {
        SCOPED_TRACE(name);
        TTempDir dir;
        TFakeOps ops;
        WriteFile(dir / "f.dat", bytes);
        EXPECT_EQ(RunZlFile(ops, dir / "f.dat", dir / "out"), error);
        // The output's path is logged even for a file that is refused by its signature, so a log
        // line does not prove that a file was written.
        EXPECT_EQ(ops.Lines, Lines{"ZL: : " + (dir / "out/f.dat")});
        EXPECT_FALSE(Exists(dir / "out/f.dat"));
        // The destination folder is made before the data proves bad and stays behind, empty of the
        // output.
        EXPECT_TRUE(IsDir(dir / "out"));
    }
}

TEST(ZlFiles, ExistingOutputIsReplacedUnlessReadOnly) {
    for (bool zl01 : {true, false}) {
        SCOPED_TRACE(zl01 ? "ZL01" : "ZL02");
        TTempDir dir;
        TFakeOps ops;
        const TBytes content = ToBytes("new content");
        WriteFile(dir / "f.dat", zl01 ? Zl01(content) : Zl02(content));
        std::filesystem::create_directory(PathOf(dir / "out"));
        WriteFile(dir / "out/f.dat", ToBytes("old"));
        // The first run meets a writable output and replaces it; the later runs in this pass reuse
        // the same input and output paths.
        ASSERT_EQ(RunZlFile(ops, dir / "f.dat", dir / "out"), std::nullopt);
        EXPECT_EQ(Slurp(dir / "out/f.dat"), "new content");

        WriteFile(dir / "out/f.dat", ToBytes("read-only"));
        MakeReadOnly(dir / "out/f.dat");
        // The input is unchanged and still good, so the read-only output alone causes this error.
        EXPECT_EQ(RunZlFile(ops, dir / "f.dat", dir / "out"), "File access denied");
        EXPECT_EQ(Slurp(dir / "out/f.dat"), "read-only");

        // Damaged data is reported as such, whatever stands at the output's name.
        TBytes damaged = zl01 ? Zl01(TextData(5000)) : Zl02(TextData(5000));
        damaged[20] ^= 0xFF;
        WriteFile(dir / "f.dat", damaged);
        // The output is still read-only, so this run has two reasons to fail. Expecting the data
        // error pins the order: the input is unpacked and found bad before the output's
        // permissions matter.
        EXPECT_EQ(RunZlFile(ops, dir / "f.dat", dir / "out"), "Damaged compressed data");
        EXPECT_EQ(Slurp(dir / "out/f.dat"), "read-only");
    }
}

TEST(ZlFiles, TheInputIsNeverItsOwnOutput) {
    TTempDir dir;
    TFakeOps ops;
    const TBytes packed = Zl02(TextData(1000));
    WriteFile(dir / "f.dat", packed);
    // The output takes the input's name, so giving the input's own folder as destination makes
    // both paths the same file. The packed data is valid, which leaves the clash as the only
    // reason to fail.
    EXPECT_EQ(RunZlFile(ops, dir / "f.dat", dir.Path()), "Cannot replace the input file");
    EXPECT_EQ(ReadFile(dir / "f.dat"), packed);
    // Also when reached through another spelling of the folder.
    EXPECT_EQ(RunZlFile(ops, dir / "f.dat", dir.Path() + NativePath("/./")),
              "Cannot replace the input file");
    // Both refusals come before the log line, unlike the failures caused by an input's bytes.
    EXPECT_TRUE(ops.Lines.empty());
}

TEST(ZlFiles, StartErrors) {
    TTempDir dir;
    TFakeOps ops;
    WriteFile(dir / "f.dat", Zl02(TextData(10)));
    EXPECT_EQ(RunZlFile(ops, dir / "missing.dat", dir / "out"), "File not found");
    EXPECT_EQ(RunZlFile(ops, dir / "f.dat", ""), "Unable to create directory");
    EXPECT_EQ(RunZlFile(ops, "", dir / "made"), "Invalid filename");
    EXPECT_TRUE(IsDir(dir / "made")); // the destination is made before the empty name fails
    EXPECT_TRUE(ops.Lines.empty());
    // A name of 300 characters is over the 255 that common file systems allow for one path
    // component. This run comes after the check of the log, so the test claims nothing about what
    // it logs.
    EXPECT_EQ(RunZlFile(ops, dir / "f.dat", dir / std::string(300, 'x')), "Invalid filename");
}

} // namespace

namespace {

// A whole stream followed by a long tail: nothing a 256 MiB output can need lies that far.
TEST(ZlFiles, AreReadOnlyAsFarAsTheLargestOutputCanNeed) {
    TTempDir dir;
    const TBytes text = TextData(5000);
    const TBytes zl = Zl02(text);
    // The file is 1.5 GiB long but sparse, so the unwritten tail reads as zeros and need not take
    // up disk space.
    MakeSparseFile(dir / "tail.dat", 1536ull << 20);
    {
        // Opening for both reading and writing keeps the existing length; writing alone would
        // truncate the file and lose the tail.
        std::fstream file(PathOf(dir / "tail.dat"),
                          std::ios::binary | std::ios::in | std::ios::out);
        file.write(reinterpret_cast<const char*>(zl.data()),
                   static_cast<std::streamsize>(zl.size()));
    }
    TFaultyFileSystem fs;
    TFakeOps ops;
    // UnpackZL is called directly so that the file system that counts the bytes read can be passed
    // in.
    const std::string error = ErrorOf([&] { UnpackZL(ops, dir / "tail.dat", dir / "out", fs); });
    EXPECT_EQ(error, "");
    EXPECT_LE(fs.BytesRead(), ZLInMax);
    // The right output shows that the zeros after the stream's end are ignored and not taken for
    // damage.
    EXPECT_EQ(ReadFile(dir / "out/tail.dat"), text);
}

} // namespace
