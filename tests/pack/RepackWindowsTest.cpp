// Repacking a folder on Windows, whose file systems take names that differ only in case as one:
// the folder holds what unpacking wrote there, one file for all the items of such names.
#include "archive/PkgUnpacker.h"
#include "pack/ArchiveRepacker.h"
#include "platform/RunError.h"
#include "tests/fixtures/ArchiveBuilder.h"
#include "tests/support/FakeOps.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>

using namespace dorvane;
using namespace dorvane::fixtures;
namespace stdfs = std::filesystem;

namespace {

// A fresh folder for one test, removed with everything in it afterwards.
class TScratch {
public:
    TScratch() {
        std::random_device random;
        Root = stdfs::temp_directory_path() / ("dorvane-test-" + std::to_string(random()));
        stdfs::create_directory(Root);
    }
    ~TScratch() {
        std::error_code ignored;
        stdfs::remove_all(Root, ignored);
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    std::string operator/(const std::string& name) const {
        const std::u8string text =
            (Root / stdfs::path(std::u8string(name.begin(), name.end()))).u8string();
        return std::string(text.begin(), text.end());
    }

private:
    stdfs::path Root;
};

stdfs::path PathOf(const std::string& utf8) {
    return stdfs::path(std::u8string(utf8.begin(), utf8.end()));
}

void WriteBytes(const std::string& path, const TBytes& bytes) {
    std::ofstream out(PathOf(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

TBytes ReadBytes(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Unpack(const std::string& archive, const std::string& dest) {
    test::TFakeOps ops;
    TPkgUnpacker unpacker(ops);
    try {
        unpacker.UnpackPkg(archive, dest);
        return {};
    } catch (const RunError& e) {
        return e.what();
    }
}

struct TRepacked {
    std::string Error;
    TRunTally Tally;
    std::vector<TRunNote> Notes;
};

TRepacked Repack(const std::string& archive, const std::string& dir, const std::string& out) {
    test::TFakeOps ops;
    TArchiveRepacker repacker(ops);
    TRepacked run;
    try {
        repacker.Repack(archive, dir, out);
    } catch (const RunError& e) {
        run.Error = e.what();
    }
    run.Tally = repacker.Tally();
    run.Notes = repacker.Notes();
    return run;
}

} // namespace

// Items whose paths differ only in case were unpacked one over the other, the last one's content
// standing: left unchanged, the folder repacks to the archive itself, and a change to the file
// is packed into the last of them alone.
TEST(RepackWindows, PathsDifferingInCaseAreTheOneFileUnpackingWrote) {
    TScratch dir;
    const TBytes archive =
        BuildArchive(
            Group("", {Stored("A.txt", "first"), Stored("a.txt", "second"),
                       Group("Data", {Stored("x", "one")}), Group("data", {Stored("X", "two")}),
                       Stored(AnsiName("ЁЖ"), "upper"), Stored(AnsiName("ёж"), "lower")}))
            .Bytes;
    WriteBytes(dir / "in.pkg", archive);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "out"), "");

    const TRepacked same = Repack(dir / "in.pkg", dir / "out", dir / "same.pkg");
    EXPECT_EQ(same.Error, "");
    EXPECT_EQ(same.Tally.Files, 0u);
    EXPECT_TRUE(same.Notes.empty());
    EXPECT_EQ(ReadBytes(dir / "same.pkg"), archive);

    WriteBytes(dir / "out/A.TXT", ToBytes("changed"));
    const TRepacked changed = Repack(dir / "in.pkg", dir / "out", dir / "changed.pkg");
    EXPECT_EQ(changed.Error, "");
    EXPECT_EQ(changed.Tally.Files, 1u);
    EXPECT_TRUE(changed.Notes.empty());
    ASSERT_EQ(Unpack(dir / "changed.pkg", dir / "check"), "");
    EXPECT_EQ(ReadBytes(dir / "check/a.txt"), ToBytes("changed"));
    EXPECT_EQ(ReadBytes(dir / "check/data/x"), ToBytes("two"));
    EXPECT_EQ(ReadBytes(dir / "check/ёж"), ToBytes("lower"));
}

// A file whose name differs in case from its item's is the item's file: packed, and not told as
// one the archive does not name.
TEST(RepackWindows, AFileNamedInAnotherCaseIsItsItemsFile) {
    TScratch dir;
    WriteBytes(dir / "in.pkg",
               BuildArchive(Group("", {Group("Sub", {Stored("b.txt", "old")})})).Bytes);
    stdfs::create_directories(PathOf(dir / "out/SUB"));
    WriteBytes(dir / "out/SUB/B.TXT", ToBytes("new"));
    const TRepacked run = Repack(dir / "in.pkg", dir / "out", dir / "new.pkg");
    EXPECT_EQ(run.Error, "");
    EXPECT_EQ(run.Tally.Files, 1u);
    EXPECT_TRUE(run.Notes.empty()) << run.Notes.front().Path << ": " << run.Notes.front().Text;
    ASSERT_EQ(Unpack(dir / "new.pkg", dir / "check"), "");
    EXPECT_EQ(ReadBytes(dir / "check/Sub/b.txt"), ToBytes("new"));
}
