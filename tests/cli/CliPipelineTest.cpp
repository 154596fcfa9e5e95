// dorvane-cli in scripts and pipelines: testing, listing for programs, many archives at once.
#include "platform/Paths.h"
#include "platform/Sha256.h"
#include "tests/cli/CliHelpers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

std::string Sha256Of(const TBytes& bytes) {
    TSha256 sum;
    sum.Add(bytes);
    return HexText(sum.Finish());
}

// A test names each damaged file on standard output and writes nothing; the status tells
// whether everything was whole, the worst of every input given.
TEST(CliPipeline, TestNamesEachDamagedFileAndEndsByWhetherAllAreWhole) {
    TTempDir dir;
    const std::string whole = dir / "whole.pkg", damaged = dir / "damaged.pkg",
                      missing = dir / "missing.pkg";
    WriteFile(whole, BuildArchive(Group("", {Stored("a", "alpha"),
                                             Group("sub", {Compressed("b", TextData(200000))})}))
                         .Bytes);
    WriteFile(damaged,
              BuildArchive(Group("", {Stored("a", "alpha"),
                                      Group("sub", {WithDamagedChunk("b", TextData(200000), 2)})}))
                  .Bytes);
    const std::string good = dir / "good.dat", cut = dir / "cut.dat", other = dir / "other.dat";
    WriteFile(good, Zl02(TextData(90000)));
    TBytes half = Zl02(TextData(90000));
    half.resize(half.size() / 2);
    WriteFile(cut, half);
    WriteFile(other, ToBytes("not a ZL file"));
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Out, Err;
    };
    const TCase cases[] = {
        {{"test", whole}, 0, "", ""},
        {{"test", damaged},
         1,
         "BAD : sub/b\n",
         "dorvane-cli: " + damaged + ": Incomplete files: 1.\n"},
        {{"test", "--addr", damaged},
         1,
         "BAD  [XXXXXXXX]: sub/b\n",
         "dorvane-cli: " + damaged + ": Incomplete files: 1.\n"},
        // Several: each goes on after one that fails, and its lines name the archive.
        {{"test", damaged, missing, whole},
         1,
         "BAD : " + damaged + ": sub/b\n",
         "dorvane-cli: " + damaged + ": Incomplete files: 1.\ndorvane-cli: " + missing +
             ": File not found.\n"},
        {{"test", whole, whole}, 0, "", ""},
        {{"test-zl", good}, 0, "", ""},
        {{"test-zl", cut, good, other},
         1,
         "BAD : " + cut + "\nBAD : " + other + "\n",
         "dorvane-cli: " + cut + ": Damaged compressed data.\ndorvane-cli: " + other +
             ": Not a ZL file.\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TProgramRun r = RunCli(dir, c.Args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(WithoutAddresses(r.Out), c.Out);
        EXPECT_EQ(r.Err, c.Err);
    }
    EXPECT_EQ(ListDir(dir.Path()),
              (Lines{"cut.dat", "damaged.pkg", "good.dat", "other.dat", "whole.pkg"}));
}

// Every line of --json and --sum is a JSON object a parser takes, its keys in their fixed order,
// its values the catalogue's; each sum is the digest of the file pkg writes, and a damaged file
// has none. Two runs give the same bytes, however the cores shared the files out.
TEST(CliPipeline, ListJsonGivesEachEntryAndTheSumsOfWhatPkgWrites) {
    TTempDir dir;
    const TBytes big = TextData(5 * ChunkBytes + 123, 7), noise = NoiseData(70000, 8);
    TEntry odd = OtherKind("odd", 9);
    const TArchive archive = BuildArchive(
        Group("", {Stored("a.txt", "alpha"),
                   Group(AnsiName("Ресурсы"), {Compressed(AnsiName("Имена.txt"), big),
                                               Stored("noise.bin", noise), Stored("empty", "")}),
                   odd, Stored("../x", "up"), WithDamagedChunk("bad", TextData(70000), 1)}),
        TDataOrder::Scattered);
    const std::string pkg = dir / "in.pkg";
    WriteFile(pkg, archive.Bytes);
    ASSERT_EQ(RunCli(dir, {"pkg", pkg, dir / "out"}).Status, 1); // "bad" comes out short

    struct TRow {
        std::string Path, Kind;
        std::string Place; // the entry in archive.Places
        std::optional<std::uint64_t> Size, Packed;
        std::string File; // below out, whose digest is the sum; "" for none
    };
    const std::string names = "Ресурсы";
    const std::uint64_t bigPacked = [&] {
        std::uint64_t total = 0;
        for (const TBytes& chunk : Chunks(big))
            total += 4 + chunk.size();
        return total;
    }();
    const TRow rows[] = {
        {"a.txt", "stored", "a.txt", 5, 5, "a.txt"},
        {names + "/", "group", AnsiName(names), std::nullopt, std::nullopt, ""},
        {names + "/Имена.txt", "compressed", AnsiName(names) + "/" + AnsiName("Имена.txt"),
         big.size(), bigPacked, names + "/Имена.txt"},
        {names + "/noise.bin", "stored", AnsiName(names) + "/noise.bin", noise.size(), noise.size(),
         names + "/noise.bin"},
        {names + "/empty", "stored", AnsiName(names) + "/empty", 0, 0, names + "/empty"},
        {"odd", "unknown", "odd", 0, std::nullopt, ""},
        {"../x", "skip", "../x", 2, std::nullopt, ""},
        {"bad", "compressed", "bad", 70000, std::nullopt, ""},
    };
    const char* const keys[] = {"path", "kind", "size", "packed", "address", "sha256"};
    for (const bool sums : {false, true}) {
        SCOPED_TRACE(sums ? "--sum" : "--json");
        const TProgramRun r = RunCli(dir, {"list", sums ? "--sum" : "--json", pkg});
        EXPECT_EQ(r.Status, sums ? 1 : 0);
        EXPECT_EQ(r.Err, sums ? "dorvane-cli: " + pkg + ": Incomplete files: 1.\n" : "");
        const Lines lines = SplitLines(r.Out);
        ASSERT_EQ(lines.size(), std::size(rows)) << r.Out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TRow& row = rows[i];
            SCOPED_TRACE(lines[i]);
            const auto object = nlohmann::ordered_json::parse(lines[i]);
            std::vector<std::string> order;
            for (const auto& item : object.items())
                order.push_back(item.key());
            EXPECT_EQ(order, std::vector<std::string>(keys, keys + (sums ? 6 : 5)));
            EXPECT_EQ(object["path"], row.Path);
            EXPECT_EQ(object["kind"], row.Kind);
            const auto number = [](const nlohmann::ordered_json& v) {
                return v.is_null() ? std::nullopt
                                   : std::optional<std::uint64_t>(v.get<std::uint64_t>());
            };
            EXPECT_EQ(number(object["size"]), row.Size);
            // A stored or compressed file's room in the archive; the damaged one's chunks
            // measured by their length words like any other.
            if (row.Path == "bad")
                EXPECT_TRUE(object["packed"].is_number());
            else
                EXPECT_EQ(number(object["packed"]), row.Packed);
            // As the long listing shows it: the record's offset word, plus 4.
            const TBytes& bytes = archive.Bytes;
            const std::size_t at = archive.Places.at(row.Place).RecordAt + RecOffset;
            const std::uint32_t offset =
                std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
            EXPECT_EQ(object["address"], offset + 4u);
            if (!sums)
                continue;
            if (row.File.empty())
                EXPECT_TRUE(object["sha256"].is_null());
            else
                EXPECT_EQ(object["sha256"],
                          Sha256Of(ReadFile(dir / "out" + NativePath("/" + row.File))));
        }
        EXPECT_EQ(RunCli(dir, {"list", sums ? "--sum" : "--json", pkg}).Out, r.Out);
    }
}

// A name's every character comes back from the JSON exact, the ones that could break a line or
// drive a terminal escaped.
TEST(CliPipeline, ListJsonEscapesWhatANameCouldForge) {
    TTempDir dir;
    const std::string forged = std::string("a\"b\\c\x01\n\x1b[2J") + "\x7f";
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored(forged, "x"), Stored(AnsiName("ёлка"), "y")})).Bytes);
    const TProgramRun r = RunCli(dir, {"list", "--json", dir / "in.pkg"});
    EXPECT_EQ(r.Status, 0);
    const Lines lines = SplitLines(r.Out);
    ASSERT_EQ(lines.size(), 2u) << r.Out;
    EXPECT_EQ(lines[0].substr(0, 45), R"({"path":"a\"b\\c\u0001\u000A\u001B[2J\u007F",)");
    EXPECT_EQ(nlohmann::json::parse(lines[0])["path"], forged);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["path"], "ёлка");
}

// --each unpacks every archive in turn into its own folder below DEST, each as pkg unpacks one;
// one that fails does not stop the rest, and the status is the worst.
TEST(CliPipeline, PkgEachUnpacksEveryArchiveIntoAFolderOfItsOwnName) {
    TTempDir dir;
    const std::string a = dir / "common.pkg", b = dir / "v1.2.pkg", bad = dir / "bad.pkg",
                      missing = dir / "missing.pkg", dest = dir / "update";
    WriteFile(a, BuildArchive(Group("", {Stored("a.txt", "alpha")})).Bytes);
    WriteFile(b, BuildArchive(Group("", {Group("g", {Compressed("b", TextData(70000))})})).Bytes);
    WriteFile(bad, BuildArchive(Group("", {WithDamagedChunk("c", TextData(70000), 0)})).Bytes);
    const std::string sep = NativePath("/");
    TProgramRun r = RunCli(dir, {"pkg", "--each", dest, a, b});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "GRP : " + dest + sep + "common\nFILE: " + dest + sep + "common" + sep +
                         "a.txt\nGRP : " + dest + sep + "v1.2\nGRP : " + dest + sep + "v1.2" + sep +
                         "g\nZL02: " + dest + sep + "v1.2" + sep + "g" + sep + "b\n");
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(FilesBelow(dest), (Lines{"common/a.txt", "v1.2/g/b"}));
    EXPECT_EQ(ReadFile(dest + sep + "v1.2" + sep + "g" + sep + "b"), TextData(70000));

    r = RunCli(dir, {"pkg", "--keep", "--each", dir / "again", missing, bad, a});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "dorvane-cli: " + missing + ": File not found.\ndorvane-cli: " + bad +
                         ": Incomplete files: 1.\n");
    EXPECT_EQ(FilesBelow(dir / "again"), (Lines{"bad/c", "common/a.txt"}));
}

// Two archives of one name (from two folders, or the same one twice) would share one folder,
// the second replacing the first's files: the second is not unpacked, the rest go on.
TEST(CliPipeline, PkgEachLeavesAnArchiveWhoseFolderAnEarlierOneHas) {
    TTempDir dir;
    const std::string first = dir / "x.pkg", dest = dir / "out";
    std::filesystem::create_directories(PathOf(dir / "sub"));
    WriteFile(first, BuildArchive(Group("", {Stored("a.txt", "first")})).Bytes);
    const TBytes other = BuildArchive(Group("", {Stored("a.txt", "second")})).Bytes;
    const std::string sep = NativePath("/");
    const std::string sameName = dir / ("sub" + sep + "x.pkg"), otherName = dir / "y.pkg";
    WriteFile(sameName, other);
    WriteFile(otherName, other);
    const std::string taken = ": Not unpacked: its folder is an earlier archive's.\n";
    struct TCase {
        std::vector<std::string> Archives;
        std::string Err;
    };
    const TCase cases[] = {
        {{first, sameName, otherName}, "dorvane-cli: " + sameName + taken},
        {{first, first, otherName}, "dorvane-cli: " + first + taken},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Archives));
        std::filesystem::remove_all(PathOf(dest));
        std::vector<std::string> args{"pkg", "--each", dest};
        args.insert(args.end(), c.Archives.begin(), c.Archives.end());
        const TProgramRun r = RunCli(dir, args);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(FilesBelow(dest), (Lines{"x/a.txt", "y/a.txt"}));
        EXPECT_EQ(ReadFile(dest + sep + "x" + sep + "a.txt"), ToBytes("first"));
        EXPECT_EQ(ReadFile(dest + sep + "y" + sep + "a.txt"), ToBytes("second"));
    }
}

// An archive's own folder is named by the program, not the user: a link someone put at that
// name in DEST is refused, not followed, and the next archive still runs.
TEST(CliPipeline, PkgEachRefusesALinkInAnArchivesFolderPlace) {
    TTempDir dir;
    const std::string sep = NativePath("/");
    const std::string dest = dir / "out", elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(PathOf(dest));
    std::filesystem::create_directories(PathOf(elsewhere));
    WriteFile(elsewhere + sep + "mine.txt", ToBytes("mine"));
    if (!MakeSymbolicLink(elsewhere, dest + sep + "x"))
        GTEST_SKIP() << "this system lets the tests make no links";
    const TBytes archive = BuildArchive(Group("", {Stored("a.txt", "from the archive")})).Bytes;
    WriteFile(dir / "x.pkg", archive);
    WriteFile(dir / "y.pkg", archive);
    const TProgramRun r = RunCli(dir, {"pkg", "--each", dest, dir / "x.pkg", dir / "y.pkg"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "dorvane-cli: " + dest + sep + "x: A link stands in the folder's place.\n");
    EXPECT_EQ(FilesBelow(elsewhere), (Lines{"mine.txt"}));
    EXPECT_EQ(ReadFile(dest + sep + "y" + sep + "a.txt"), ToBytes("from the archive"));
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf(dest + sep + "x")));
}

// What only reports (a listing, a test) ends quietly, with status 0, when its reader has taken
// what it wanted and closed the pipe, as `| head` does; unpacking keeps its error, since its log
// is the record of what it wrote.
TEST(CliPipeline, AClosedPipeEndsListingAndTestingQuietly) {
    TTempDir dir;
    std::vector<TEntry> items;
    for (int i = 0; i < 5000; ++i) {
        TEntry item = Compressed("file-with-a-long-name-" + std::to_string(i), TextData(100));
        item.ChunkList = std::vector<TBytes>{ToBytes("ZL02 no zlib stream")};
        items.push_back(item);
    }
    const std::string pkg = dir / "in.pkg", out = dir / "out";
    WriteFile(pkg, BuildArchive(Group("", items)).Bytes);
    // ZL files that do not inflate: each has its line, which the first fails to write.
    std::vector<std::string> testZl{"test-zl"};
    for (int i = 0; i < 3; ++i) {
        testZl.push_back(dir / ("bad-" + std::to_string(i) + ".zl"));
        WriteFile(testZl.back(), ToBytes("ZL02 no zlib stream"));
    }
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    };
    const TCase cases[] = {
        {{"list", pkg}, 0, ""},
        {{"list", "--json", pkg}, 0, ""},
        {{"list", "--sum", pkg}, 0, ""},
        {{"test", pkg}, 0, ""},
        {{"test", pkg, pkg}, 0, ""},
        {testZl, 0, ""},
        {{"pkg", pkg, out}, 1, "dorvane-cli: Cannot write the log to standard output.\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        std::vector<std::string> args{DORVANE_CLI_PATH};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TProgramRun r = RunProgramWithReaderGone(dir, args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(ReplaceAll(r.Err, std::string(LineEnd), "\n"), c.Err);
    }
    // The unpacking stopped early rather than going on unseen (where the system took the first
    // line's write, after the destination was made).
    std::error_code none;
    if (std::filesystem::exists(PathOf(out), none)) {
        EXPECT_LT(FilesBelow(out).size(), items.size());
    }
}

} // namespace
