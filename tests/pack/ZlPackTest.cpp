// Single files packed as ZL files, read back by every reader there is.
//
// Single files packed as ZL files: every reader we have (our own unpacking, the zemt library,
// zlib itself) gives the content back exactly; what may not be packed leaves nothing behind.
#include "archive/ZlFile.h"
#include "decompress/zemt.h"
#include "pack/ZlPacker.h"
#include "platform/RunError.h"
#include "run/RunGuard.h"
#include "tests/pack/PackHelpers.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

const char* FormName(TZlForm form) {
    return form == TZlForm::Zl02 ? "ZL02" : "ZL01";
}

// Text that takes two bytes a letter in UTF-8, with a counter so that it is not one phrase
// repeated.
TBytes CyrillicText(std::size_t size) {
    std::string text;
    for (unsigned line = 0; text.size() < size; ++line)
        text += "Съешь же ещё этих мягких французских булок, да выпей чаю " +
                std::to_string(line * 7919 % 1000) + ".\n";
    text.resize(size);
    return ToBytes(text);
}

struct TContent {
    const char* Name;
    TBytes Data;
};

std::vector<TContent> Contents() {
    return {
        {"one byte", {0x5A}},
        {"exactly 64 KiB", TextData(65536, 3)},
        {"64 KiB and one", NoiseData(65537, 4)},
        {"text", TextData(300000, 5)},
        {"noise", NoiseData(200000, 6)},
        {"Cyrillic text", CyrillicText(100001)},
    };
}

// Checks the ZL file at `path` against `data` with each reader in turn.
void ExpectEveryReaderGivesBack(const std::string& path, const TBytes& data, TZlForm form,
                                const TTempDir& dir) {
    const TBytes packed = ReadFile(path);
    const std::size_t header = form == TZlForm::Zl02 ? 8 : 4;
    ASSERT_GT(packed.size(), header);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), FormName(form));
    if (form == TZlForm::Zl02) {
        EXPECT_EQ(WordAt(packed, 4), data.size());
    }

    // zlib's own reader, from just after the header to the file's very end.
    EXPECT_EQ(ZlibInflate(packed, header, data.size()), data) << "zlib";

    // The zemt library, given exactly the room the content needs.
    TBytes room(data.size(), 0xCD);
    const auto call = form == TZlForm::Zl02 ? ZEMT_ZLib_UnCompress2 : ZEMT_ZLib_UnCompress;
    EXPECT_EQ(call(room.data(), static_cast<uint32_t>(room.size()), packed.data(),
                   static_cast<uint32_t>(packed.size())),
              data.size());
    EXPECT_EQ(room, data) << "zemt";

    // Our own single-file unpacking.
    TFakeOps ops;
    const std::string dest = dir / "unpacked";
    std::uint64_t unpacked = 0;
    EXPECT_EQ(ErrorOf([&] { unpacked = UnpackZL(ops, path, dest); }), "");
    EXPECT_EQ(unpacked, data.size());
    EXPECT_EQ(ReadFile(dest + "/" + std::filesystem::path(path).filename().string()), data)
        << "UnpackZL";
}

TEST(PackZl, EveryReaderGivesTheContentBackInBothFormsAtAnyLevel) {
    for (const auto& content : Contents()) {
        for (TZlForm form : {TZlForm::Zl02, TZlForm::Zl01}) {
            for (int level : {0, 1, 9, 12}) {
                SCOPED_TRACE(std::string(content.Name) + ", " + FormName(form) + ", level " +
                             std::to_string(level));
                TTempDir dir;
                WriteFile(dir / "file.bin", content.Data);
                TFakeOps ops;
                std::uint64_t packed = 0;
                ASSERT_EQ(ErrorOf([&] {
                              packed = PackZL(ops, dir / "file.bin", dir / "file.zl",
                                              TZlPacking{form, level});
                          }),
                          "");
                EXPECT_EQ(packed, content.Data.size());
                EXPECT_EQ(ops.Lines,
                          Lines{ExpectedLine(FormName(form), false, 0, dir / "file.zl")});
                EXPECT_EQ(ReadFile(dir / "file.bin"), content.Data);
                ExpectEveryReaderGivesBack(dir / "file.zl", content.Data, form, dir);
            }
        }
    }
}

TEST(PackZl, TheFormDefaultsToZl02AndTheLevelToNine) {
    TTempDir dir;
    const TBytes data = TextData(200000, 8);
    WriteFile(dir / "file.bin", data);
    TFakeOps ops;
    ASSERT_EQ(ErrorOf([&] { PackZL(ops, dir / "file.bin", dir / "default.zl", TZlPacking{}); }),
              "");
    ASSERT_EQ(ErrorOf([&] {
                  PackZL(ops, dir / "file.bin", dir / "nine.zl", TZlPacking{TZlForm::Zl02, 9});
              }),
              "");
    EXPECT_EQ(ReadFile(dir / "default.zl"), ReadFile(dir / "nine.zl"));
    ExpectEveryReaderGivesBack(dir / "default.zl", data, TZlForm::Zl02, dir);
}

// The level given is the one used: level 0 stores, the others shrink text, each its own way.
TEST(PackZl, TheLevelGivenIsTheLevelUsed) {
    TTempDir dir;
    const TBytes data = TextData(300000, 9);
    WriteFile(dir / "file.bin", data);
    std::map<int, TBytes> packed;
    for (int level : {0, 1, 9, 12}) {
        TFakeOps ops;
        const std::string out = dir / ("level" + std::to_string(level) + ".zl");
        ASSERT_EQ(ErrorOf([&] {
                      PackZL(ops, dir / "file.bin", out, TZlPacking{TZlForm::Zl02, level});
                  }),
                  "");
        packed[level] = ReadFile(out);
    }
    EXPECT_GT(packed[0].size(), data.size());
    for (int level : {1, 9, 12})
        EXPECT_LT(packed[level].size(), data.size() / 2) << "level " << level;
    EXPECT_NE(packed[1], packed[9]);
    // The levels above 9 are the compressor's own, not 9's again.
    EXPECT_NE(packed[9], packed[12]);
}

// What may not be packed: the error, nothing at the output's name (or the old file left as it
// was), the input untouched and no temporary file beside the output.
TEST(PackZl, RefusalsLeaveNothingBehind) {
    const auto plain = PlainZlInput;
    std::vector<TZlRefusal> cases = {
        {"empty file",
         [](const TTempDir& dir) {
             WriteFile(dir / "in", {});
             return dir / "out/file.zl";
         },
         TZlPacking{}, PackText::EmptyForZl},
        {"256 MiB",
         [](const TTempDir& dir) {
             MakeSparseFile(dir / "in", ZLOutMax);
             return dir / "out/file.zl";
         },
         TZlPacking{}, PackText::TooLargeForZl},
        {"4 GiB and one byte",
         [](const TTempDir& dir) {
             MakeSparseFile(dir / "in", (std::uint64_t(1) << 32) + 1);
             return dir / "out/file.zl";
         },
         TZlPacking{}, PackText::TooLargeForZl},
        {"level below 0", plain, TZlPacking{TZlForm::Zl02, -1}, ErrorText::RangeCheck},
        {"level above 12", plain, TZlPacking{TZlForm::Zl01, 13}, ErrorText::RangeCheck},
        {"missing input", [](const TTempDir& dir) { return dir / "out/file.zl"; }, TZlPacking{},
         ErrorText::FileNotFound},
        {"output is the input",
         [&](const TTempDir& dir) {
             plain(dir);
             return dir / "in";
         },
         TZlPacking{}, ErrorText::ReplacesInput},
        {"output is another name of the input",
         [&](const TTempDir& dir) {
             plain(dir);
             std::filesystem::create_hard_link(PathOf(dir / "in"), PathOf(dir / "out/file.zl"));
             return dir / "out/file.zl";
         },
         TZlPacking{}, ErrorText::ReplacesInput},
        {"output is the input, reached through its folder",
         [&](const TTempDir& dir) {
             plain(dir);
             return dir / "out/../in";
         },
         TZlPacking{}, ErrorText::ReplacesInput},
        {"output's folder is a file",
         [&](const TTempDir& dir) {
             plain(dir);
             WriteFile(dir / "out/blocker", ToBytes("a file"));
             return dir / "out/blocker/file.zl";
         },
         TZlPacking{}, ErrorText::InvalidFilename},
    };
    for (auto& c : SystemZlRefusals())
        cases.push_back(std::move(c));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        std::filesystem::create_directory(dir / "out");
        const std::string out = c.Arrange(dir);
        const bool inputThere = Exists(dir / "in");
        // The sparse inputs are only measured: reading them would take gigabytes.
        const auto size = inputThere ? std::filesystem::file_size(dir / "in") : 0;
        const TBytes input = inputThere && size < ZLOutMax ? ReadFile(dir / "in") : TBytes{};
        const Lines before = ListDir(dir / "out");
        TFakeOps ops;
        EXPECT_EQ(ErrorOf([&] { PackZL(ops, dir / "in", out, c.How); }), c.Error);
        EXPECT_TRUE(ops.Lines.empty());
        EXPECT_EQ(ListDir(dir / "out"), before);
        if (inputThere) {
            EXPECT_EQ(std::filesystem::file_size(dir / "in"), size);
            if (size < ZLOutMax) {
                EXPECT_EQ(ReadFile(dir / "in"), input);
            }
            EXPECT_EQ(ListDir(dir.Path()), (Lines{"in", "out"}));
        }
    }
}

// A file one byte short of 256 MiB passes the size check: the read that follows it is what
// fails here, so that no 256 MiB need be read. The same read failing for exactly 256 MiB shows
// that the check comes first.
TEST(PackZl, OneByteBelow256MiBPassesTheSizeCheck) {
    for (std::uint64_t size : {std::uint64_t(ZLOutMax), std::uint64_t(ZLOutMax) - 1}) {
        SCOPED_TRACE(size);
        TTempDir dir;
        MakeSparseFile(dir / "in", size);
        TFaultyFileSystem fs;
        fs.Fail(TFaultyFileSystem::TCall::ReadAt, EIO);
        TFakeOps ops;
        const std::string error =
            ErrorOf([&] { PackZL(ops, dir / "in", dir / "file.zl", TZlPacking{}, fs); });
        if (size == ZLOutMax) {
            EXPECT_EQ(error, PackText::TooLargeForZl);
        } else {
            EXPECT_NE(error, PackText::TooLargeForZl);
            EXPECT_NE(error, "");
            EXPECT_GT(fs.Calls(TFaultyFileSystem::TCall::ReadAt), 0u);
        }
        EXPECT_FALSE(Exists(dir / "file.zl"));
    }
}

// A missing folder on the way to the output is made, as unpacking makes its destination.
TEST(PackZl, TheOutputsMissingFoldersAreMade) {
    TTempDir dir;
    const TBytes data = TextData(5000, 4);
    WriteFile(dir / "in", data);
    TFakeOps ops;
    ASSERT_EQ(ErrorOf([&] { PackZL(ops, dir / "in", dir / "new/deeper/file.zl", TZlPacking{}); }),
              "");
    ExpectEveryReaderGivesBack(dir / "new/deeper/file.zl", data, TZlForm::Zl02, dir);
    EXPECT_EQ(ListDir(dir / "new/deeper"), Lines{"file.zl"});
}

TEST(PackZl, AnExistingOutputIsReplacedWhole) {
    TTempDir dir;
    const TBytes data = TextData(10000, 2);
    WriteFile(dir / "in", data);
    TFakeOps ops;
    ASSERT_EQ(ErrorOf([&] { PackZL(ops, dir / "in", dir / "fresh.zl", TZlPacking{}); }), "");
    // A longer file at the name, none of which may be left at the end.
    WriteFile(dir / "file.zl", NoiseData(1 << 20, 3));
    ASSERT_EQ(ErrorOf([&] { PackZL(ops, dir / "in", dir / "file.zl", TZlPacking{}); }), "");
    EXPECT_EQ(ReadFile(dir / "file.zl"), ReadFile(dir / "fresh.zl"));
    ExpectEveryReaderGivesBack(dir / "file.zl", data, TZlForm::Zl02, dir);
    EXPECT_TRUE(NoTemporaries(dir.Path()));
}

// The disk fills while the output is written: "Disk full", naming the output, which is not
// there (or still holds what it held); written unnamed or under a hidden name alike.
TEST(PackZl, AFullDiskLeavesNothing) {
    const TBytes data = NoiseData(300000, 4);
    std::size_t packedSize = 0;
    {
        TTempDir dir;
        WriteFile(dir / "in", data);
        TFakeOps ops;
        ASSERT_EQ(ErrorOf([&] { PackZL(ops, dir / "in", dir / "file.zl", TZlPacking{}); }), "");
        packedSize = ReadFile(dir / "file.zl").size();
    }
    for (bool hidden : {false, true}) {
        for (bool existing : {false, true}) {
            for (std::uint64_t room :
                 {std::uint64_t(0), std::uint64_t(1), std::uint64_t(packedSize / 2),
                  std::uint64_t(packedSize - 1)}) {
                SCOPED_TRACE(std::string(hidden ? "hidden name" : "unnamed") +
                             (existing ? ", replacing" : "") + ", room " + std::to_string(room));
                TTempDir dir;
                WriteFile(dir / "in", data);
                std::filesystem::create_directory(dir / "out");
                if (existing)
                    WriteFile(dir / "out/file.zl", ToBytes("the old content"));
                TFaultyFileSystem fs;
                if (hidden)
                    fs.Fail(TFaultyFileSystem::TCall::CreateUnnamed, EOPNOTSUPP);
                fs.FillAfter(room);
                TFakeOps ops;
                const auto failure = RunGuardedFailure(
                    [&] { PackZL(ops, dir / "in", dir / "out/file.zl", TZlPacking{}, fs); });
                ASSERT_TRUE(failure.has_value());
                // Refused before its first byte, the file was not cut short: the system's error.
                EXPECT_EQ(failure->Text, room == 0 ? "I/O error 28" : ErrorText::DiskFull);
                EXPECT_EQ(failure->File, dir / "out/file.zl");
                if (existing) {
                    EXPECT_EQ(Slurp(dir / "out/file.zl"), "the old content");
                }
                EXPECT_EQ(ListDir(dir / "out"), existing ? Lines{"file.zl"} : Lines{});
                EXPECT_TRUE(ops.Lines.empty());
            }
        }
    }
    // Room for exactly the output is enough.
    TTempDir dir;
    WriteFile(dir / "in", data);
    TFaultyFileSystem fs;
    fs.FillAfter(packedSize);
    TFakeOps ops;
    EXPECT_EQ(ErrorOf([&] { PackZL(ops, dir / "in", dir / "file.zl", TZlPacking{}, fs); }), "");
    ExpectEveryReaderGivesBack(dir / "file.zl", data, TZlForm::Zl02, dir);
}

} // namespace
