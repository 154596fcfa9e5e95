// dorvane-cli run as a program: its log, listing, errors, packing loops, help and version.
#include "cli/CommandLine.h"
#include "cli/ErrorLine.h"
#include "platform/Paths.h"
#include "tests/cli/CliHelpers.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

TEST(Cli, UnpacksAnArchiveWithTheLogOnStandardOutput) {
    TTempDir dir;
    auto archive = BuildArchive(
        Group("", {Stored("a.txt", "alpha"), Group("sub", {Compressed("b", TextData(70000))})}));
    WriteFile(dir / "in.pkg", archive.Bytes);
    auto r = RunCli(dir, {"pkg", dir / "in.pkg", dir / "out"});
    EXPECT_EQ(r.Status, 0);
    const std::string out = dir / "out";
    EXPECT_EQ(r.Out, "GRP : " + out + "\nFILE: " + out + NativePath("/a.txt") + "\nGRP : " + out +
                         NativePath("/sub") + "\nZL02: " + out + NativePath("/sub/b") + "\n");
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(ReadFile(out + NativePath("/sub/b")), TextData(70000));

    r = RunCli(dir, {"pkg", "--addr", "--raw", dir / "in.pkg", dir / "raw"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("GRP  [00000008]: "), std::string::npos);
    const TBytes stream = ChunkStream(Chunks(TextData(70000)));
    EXPECT_EQ(ReadFile(dir / "raw/sub/b"), TBytes(stream.begin() + 4, stream.end()));
}

// The listing goes to standard output alone, as the log does, and nothing is written.
TEST(Cli, ListsTheCatalogueAndWritesNothing) {
    TTempDir dir;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored("a.txt", "alpha"),
                                      Group(AnsiName("Ресурсы"), {Compressed("b", TextData(10))}),
                                      OtherKind("odd", 9), Stored("../x", "up")}))
                  .Bytes);
    auto r = RunCli(dir, {"list", dir / "in.pkg"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "FILE a.txt\nGRP  Ресурсы/\nZL02 Ресурсы/b\nKIND odd\nSKIP ../x\n");
    EXPECT_EQ(r.Err, "");
    r = RunCli(dir, {"list", "--long", dir / "in.pkg"});
    EXPECT_EQ(r.Status, 0);
    const std::vector<std::string> lines = SplitLines(r.Out);
    ASSERT_EQ(lines.size(), 5u) << r.Out;
    EXPECT_EQ(WithoutAddresses(lines[0]), "FILE 5 XXXXXXXX a.txt");
    EXPECT_EQ(WithoutAddresses(lines[1]), "GRP  - XXXXXXXX Ресурсы/");
    EXPECT_EQ(WithoutAddresses(lines[2]), "ZL02 10 XXXXXXXX Ресурсы/b");
    EXPECT_EQ(ListDir(dir.Path()), Lines{"in.pkg"});
}

// Each path that matched nothing is an error line once the run is over, in the order given,
// before any error that ended the run; what was matched is written.
TEST(Cli, SelectedPathsThatMatchNothingAreErrorsAfterTheRun) {
    TTempDir dir;
    const auto archive = Group(
        "", {Stored("readme.txt", "r"),
             Group("data", {Compressed("units.txt", TextData(10)), Stored("palette.bin", "p")}),
             Group("docs", {})});
    WriteFile(dir / "in.pkg", BuildArchive(archive).Bytes);
    TBytes cut = BuildArchive(Group("", {Stored("a", "1"), Stored("b", "0123456789")})).Bytes;
    cut.resize(cut.size() - 3);
    WriteFile(dir / "cut.pkg", cut);
    const std::string cli = "dorvane-cli: ";
    struct TCase {
        std::string Archive;
        std::vector<std::string> Paths;
        int Status;
        std::string Out; // with OUT for the destination
        std::string Err;
    };
    const TCase cases[] = {
        {"in.pkg", {"data/*.txt"}, 0, "GRP : OUT\nGRP : OUT/data\nZL02: OUT/data/units.txt\n", ""},
        {"in.pkg",
         {"nothing", "data/u*", "none/*"},
         1,
         "GRP : OUT\nGRP : OUT/data\nZL02: OUT/data/units.txt\n",
         cli + "nothing: Not found in archive.\n" + cli + "none/*: Not found in archive.\n"},
        // An empty group named is made, and matched.
        {"in.pkg", {"docs/"}, 0, "GRP : OUT\nGRP : OUT/docs\n", ""},
        {"cut.pkg",
         {"b", "c"},
         1,
         "GRP : OUT\nFILE: OUT/b\nBAD : OUT/b\n",
         cli + "c: Not found in archive.\n" + cli + "DIR/cut.pkg: Incomplete files: 1.\n"},
        // Paths across levels are met, or not, as any other.
        {"in.pkg",
         {"**/none", "**/*.bin", "data/**/units", "docs/**"},
         1,
         "GRP : OUT\nGRP : OUT/data\nFILE: OUT/data/palette.bin\nGRP : OUT/docs\n",
         cli + "**/none: Not found in archive.\n" + cli + "data/**/units: Not found in archive.\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Paths.front());
        const std::string out = dir / ("out" + std::to_string(++n));
        std::vector<std::string> args = {"pkg", dir / c.Archive, out};
        args.insert(args.end(), c.Paths.begin(), c.Paths.end());
        const auto r = RunCli(dir, args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, ReplaceAll(NativePath(c.Out), "OUT", out));
        // The paths asked for show as given.
        EXPECT_EQ(r.Err, ReplaceAll(c.Err, "DIR/", dir / ""));
    }
}

// "**" takes any number of levels, none included: "**/*.txt" writes the text files at the top
// and at every depth, with the groups on the way to them, and nothing else.
TEST(Cli, APathAcrossLevelsWritesWhatItMatchesAtEveryDepth) {
    TTempDir dir;
    const auto archive = Group(
        "", {Stored("readme.txt", "r"), Stored("logo.bin", "l"),
             Group("a", {Stored("a.dat", "d"),
                         Group("b", {Compressed("c.txt", TextData(5000)), Stored("c.txt.bak", "k"),
                                     Group("d", {Stored("e.txt", "e")})}),
                         Group("bin", {Stored("tool.exe", "x")})}),
             Group("empty", {}), Group("docs", {Stored("notes.txt", "n"), Stored("txt", "t")})});
    WriteFile(dir / "in.pkg", BuildArchive(archive).Bytes);
    const std::string out = dir / "out";
    const auto r = RunCli(dir, {"pkg", dir / "in.pkg", out, "**/*.txt"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, ReplaceAll(NativePath("GRP : OUT\nFILE: OUT/readme.txt\nGRP : OUT/a\n"
                                           "GRP : OUT/a/b\nZL02: OUT/a/b/c.txt\n"
                                           "GRP : OUT/a/b/d\nFILE: OUT/a/b/d/e.txt\n"
                                           "GRP : OUT/docs\nFILE: OUT/docs/notes.txt\n"),
                                "OUT", out));
    // No folder but those on the way: every entry below the destination.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
        entries.push_back(std::filesystem::relative(entry.path(), out).generic_string() +
                          (entry.is_directory() ? "/" : ""));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "a/b/d/", "a/b/d/e.txt",
                                                 "docs/", "docs/notes.txt", "readme.txt"}));
    EXPECT_EQ(ReadFile(out + NativePath("/a/b/c.txt")), TextData(5000));
    EXPECT_EQ(Slurp(out + NativePath("/a/b/d/e.txt")), "e");
}

// A second run with --keep writes only what is missing and leaves what stands as it is.
TEST(Cli, KeepLeavesWhatStandsAndWritesWhatIsMissing) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a", "new"), Stored("b", "new"),
                                                      Compressed("c", TextData(100))}))
                                  .Bytes);
    std::filesystem::create_directories(dir / "out");
    WriteFile(dir / "out/a", ToBytes("mine"));
    WriteFile(dir / "out/c", ToBytes("mine too"));
    const auto r = RunCli(dir, {"pkg", "--keep", "--addr", dir / "in.pkg", dir / "out"});
    EXPECT_EQ(r.Status, 0);
    const std::vector<std::string> lines = SplitLines(r.Out);
    ASSERT_EQ(lines.size(), 4u) << r.Out;
    const std::string out = dir / "out";
    EXPECT_EQ(WithoutAddresses(lines[1]), "KEEP [XXXXXXXX]: " + out + NativePath("/a"));
    EXPECT_EQ(WithoutAddresses(lines[2]), "FILE [XXXXXXXX]: " + out + NativePath("/b"));
    EXPECT_EQ(WithoutAddresses(lines[3]), "KEEP [XXXXXXXX]: " + out + NativePath("/c"));
    EXPECT_EQ(Slurp(dir / "out/a"), "mine");
    EXPECT_EQ(Slurp(dir / "out/b"), "new");
    EXPECT_EQ(Slurp(dir / "out/c"), "mine too");
}

TEST(Cli, UnpacksAZlFile) {
    TTempDir dir;
    WriteFile(dir / "rus.dat", Zl02(TextData(5000)));
    auto r = RunCli(dir, {"zl", "--addr", dir / "rus.dat", dir / "out"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "ZL:  [00000004]: " + (dir / "out/rus.dat") + "\n");
    EXPECT_EQ(ReadFile(dir / "out/rus.dat"), TextData(5000));
}

// An error is the last line on standard error and names the file it concerns, as given on the
// command line or as the run built it.
TEST(Cli, ErrorLinesNameTheFileAndTheExitStatusTellsTheEnd) {
    TTempDir dir;
    TBytes cut = BuildArchive(Group("", {Stored("a", "0123456789")})).Bytes;
    cut.resize(cut.size() - 3);
    WriteFile(dir / "cut.pkg", cut);
    WriteFile(dir / "not.dat", ToBytes("nothing"));
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored("a", "1"), Stored("\x1b[1m", "2")})).Bytes);
    std::filesystem::create_directories(dir / "ro");
    std::filesystem::create_directories(dir / "esc");
    WriteFile(dir / "ro/a", ToBytes("kept"));
    MakeReadOnly(dir / "ro/a");
    const std::string escError = PlaceControlNamedFile(dir / "esc/\x1b[1m");
    WriteFile(dir / "plain", ToBytes("a file, not a folder"));
    const std::string cli = "dorvane-cli: ";
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    };
    const TCase cases[] = {
        {{"pkg", dir / "missing.pkg", dir / "out"},
         1,
         cli + (dir / "missing.pkg") + ": File not found.\n"},
        {{"pkg", "relative/missing.pkg", dir / "out"},
         1,
         cli + "relative/missing.pkg: Invalid filename.\n"},
        {{"list", dir / "missing.pkg"}, 1, cli + (dir / "missing.pkg") + ": File not found.\n"},
        {{"pkg", dir / "cut.pkg", dir / "out"},
         1,
         cli + (dir / "cut.pkg") + ": Incomplete files: 1.\n"},
        {{"zl", dir / "not.dat", dir / "out"}, 1, cli + (dir / "not.dat") + ": Not a ZL file.\n"},
        {{"pkg", dir / "in.pkg", dir / "ro"}, 1, cli + (dir / "ro/a") + ": File access denied.\n"},
        {{"pkg", dir / "in.pkg", dir / "plain/out"},
         1,
         cli + (dir / "plain/out") + ": Invalid filename.\n"},
        {{"pkg", dir / "cut.pkg", ""},
         2,
         cli + "DEST: an empty path names no file\nTry 'dorvane-cli pkg --help'.\n"},
        {{"zl", "", dir / "out"},
         2,
         cli + "FILE: an empty path names no file\nTry 'dorvane-cli zl --help'.\n"},
        {{"pkg", "only-one"}, 2, cli + "DEST is required\nTry 'dorvane-cli pkg --help'.\n"},
        {{"list"}, 2, cli + "ARCHIVE is required\nTry 'dorvane-cli list --help'.\n"},
        {{"frobnicate"}, 2, cli + "unknown command 'frobnicate'\nTry 'dorvane-cli --help'.\n"},
        // Refused before anything is done: no destination is made.
        {{"pkg", dir / "in.pkg", dir / "refused", "a", "x/[ab"},
         2,
         cli + "PATH: x/[ab: a '[' that no ']' closes matches nothing; a literal '[' is written "
               "[[]\nTry 'dorvane-cli pkg --help'.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        auto r = RunCli(dir, c.Args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
        if (c.Status == 2) {
            EXPECT_EQ(r.Out, "");
        }
    }
    EXPECT_EQ(Slurp(dir / "ro/a"), "kept");
    EXPECT_FALSE(std::filesystem::exists(dir / "refused"));
    // A name from the archive in an error line cannot drive the terminal either.
    const auto r = RunCli(dir, {"pkg", dir / "in.pkg", dir / "esc"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, cli + (dir / "esc/?[1m") + ": " + escError + ".\n");
}

TEST(Cli, ErrorLineKeepsTheErrorBoxText) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"File not found", "a.pkg", "dorvane-cli: a.pkg: File not found.\n"},
        {"Incomplete files: 2", "a.pkg", "dorvane-cli: a.pkg: Incomplete files: 2.\n"},
        {"Disk full", "", "dorvane-cli: Disk full.\n"},
        {"I/O error 5.", "x", "dorvane-cli: x: I/O error 5.\n"},
        {NotFoundText, "data/*.txt", "dorvane-cli: data/*.txt: Not found in archive.\n"},
        {"Disk full", "a\nb", "dorvane-cli: a?b: Disk full.\n"},
    };
    for (const auto& [text, file, line] : cases)
        EXPECT_EQ(ErrorLine(text, file), line) << text;
}

// The translator's loop on the sample ZL file: unpacked, edited, packed in each form and at each
// end of the level range, and unpacked again to the edited bytes.
TEST(Cli, PackZlGivesZlTheEditedSampleBack) {
    TTempDir dir;
    ASSERT_EQ(MakeSamples(dir / "samples"), 0);
    auto r = RunCli(dir, {"zl", dir / "samples/rus.dat", dir / "work"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    TBytes edited = ReadFile(dir / "work/rus.dat");
    ASSERT_GT(edited.size(), 100u);
    const TBytes line = ToBytes("Кордалия: новая строка\r\n");
    std::copy(line.begin(), line.end(), edited.begin() + 40);
    edited.insert(edited.end(), line.begin(), line.end());
    WriteFile(dir / "work/rus.dat", edited);
    struct TCase {
        std::vector<std::string> Options;
        std::string Form; // the file's first bytes, and its log line's tag
    };
    const TCase cases[] = {
        {{}, "ZL02"},
        {{"--zl01"}, "ZL01"},
        {{"--level", "0"}, "ZL02"},
        {{"--level", "12", "--zl01"}, "ZL01"},
        {{"--level=12"}, "ZL02"},
    };
    std::vector<std::uint64_t> sizes;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Options));
        const std::string folder = dir / ("new" + std::to_string(++n));
        std::filesystem::create_directories(folder);
        std::vector<std::string> args = {"pack-zl"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(dir / "work/rus.dat");
        args.push_back(folder + NativePath("/rus.dat"));
        r = RunCli(dir, args);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out, c.Form + ": " + folder + NativePath("/rus.dat") + "\n");
        EXPECT_EQ(r.Err, "");
        const TBytes packed = ReadFile(folder + NativePath("/rus.dat"));
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), c.Form);
        sizes.push_back(packed.size());
        r = RunCli(dir,
                   {"zl", folder + NativePath("/rus.dat"), dir / ("check" + std::to_string(n))});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(ReadFile(dir / ("check" + std::to_string(n)) + NativePath("/rus.dat")), edited);
    }
    // The level is the one asked for: none at 0, the most at 12; and the same stream in both
    // forms, ZL01's header four bytes shorter.
    EXPECT_GT(sizes[2], edited.size());
    EXPECT_LT(sizes[0], sizes[2]);
    // 12 packs tighter than 9.
    EXPECT_LT(sizes[4], sizes[0]);
    EXPECT_EQ(sizes[1] + 4, sizes[0]);
    EXPECT_EQ(sizes[3] + 4, sizes[4]);
}

// The translator's loop on the sample archive: unpacked, a stored file with a Cyrillic name and a
// compressed one edited, put back, and unpacked again to the edited folder.
TEST(Cli, RepackPutsTheEditedSampleFilesBack) {
    TTempDir dir;
    ASSERT_EQ(MakeSamples(dir / "samples"), 0);
    const std::string common = dir / "samples/common.pkg", edit = dir / "dir";
    auto r = RunCli(dir, {"pkg", common, edit});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string names = edit + NativePath("/Ресурсы/Имена.txt"),
                      map = edit + NativePath("/data/maps/world.map");
    ASSERT_TRUE(Exists(names));
    WriteFile(names, ToBytes("Кордалия\nАрвен\n"));
    TBytes world = ReadFile(map);
    ASSERT_GT(world.size(), 65536u);
    world[65536] ^= 1; // in its second chunk
    world.insert(world.end(), 100, 'x');
    WriteFile(map, world);

    r = RunCli(dir, {"repack", common, edit, dir / "new.pkg"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "ZL02: " + map + "\nFILE: " + names + "\n");
    EXPECT_EQ(r.Err, "");
    r = RunCli(dir, {"pkg", dir / "new.pkg", dir / "dir2"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Differences(edit, dir / "dir2"), Lines{});

    // The archive's own bytes stay but for the size and position words of the two records.
    const TBytes before = ReadFile(common), after = ReadFile(dir / "new.pkg");
    ASSERT_GT(after.size(), before.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    EXPECT_GT(changed, 0u);
    EXPECT_LE(changed, 2u * 2 * 4);

    // The level reaches the chunks: none at 0, and what it makes unpacks the same.
    r = RunCli(dir, {"repack", "--level", "0", common, edit, dir / "stored.pkg"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_GT(ReadFile(dir / "stored.pkg").size(), after.size() + world.size() / 2);
    r = RunCli(dir, {"pkg", dir / "stored.pkg", dir / "dir3"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Differences(edit, dir / "dir3"), Lines{});
}

// What the folder holds beyond the archive's files is reported on standard error after the run,
// and not packed; the copy is still written. Unchanged, the copy is the archive.
TEST(Cli, RepackReportsFilesItDoesNotTakeAndCopiesAnUnchangedArchive) {
    TTempDir dir;
    ASSERT_EQ(MakeSamples(dir / "samples"), 0);
    const std::string common = dir / "samples/common.pkg", edit = dir / "dir";
    ASSERT_EQ(RunCli(dir, {"pkg", common, edit}).Status, 0);
    const TBytes readme = ReadFile(edit + NativePath("/readme.txt"));
    const std::string cli = "dorvane-cli: ";
    struct TCase {
        const char* Name;
        std::function<void()> Change; // done to the folder before the run, on top of the last
        int Status;
        std::string Out, Err; // DIR for the folder
        bool SameAsArchive;
    };
    // Where the system lets the tests make links, one takes an item's file's place.
    const std::string probe = dir / "probe";
    const bool links = MakeSymbolicLink(edit + NativePath("/data/palette.bin"), probe);
    std::filesystem::remove(PathOf(probe));
    const std::string linkNote =
        links ? cli + "DIR/readme.txt: A link; not followed, not packed.\n" : "";
    std::vector<TCase> cases = {
        {"nothing changed", [] {}, 0, "", "", true},
        {"a file the archive does not name",
         [&] { WriteFile(edit + NativePath("/data/Новое.txt"), ToBytes("new")); }, 1, "",
         cli + "DIR/data/Новое.txt: Not in the archive; not packed.\n", true},
        {"and an item's file changed",
         [&] { WriteFile(edit + NativePath("/data/palette.bin"), ToBytes("new palette")); }, 1,
         "FILE: DIR/data/palette.bin\n",
         linkNote + cli + "DIR/data/Новое.txt: Not in the archive; not packed.\n", false},
    };
    if (links)
        cases.insert(cases.begin() + 2,
                     {"and a link in place of an item's file",
                      [&] {
                          std::filesystem::remove(PathOf(edit + NativePath("/readme.txt")));
                          ASSERT_TRUE(MakeSymbolicLink(edit + NativePath("/data/palette.bin"),
                                                       edit + NativePath("/readme.txt")));
                      },
                      1, "",
                      linkNote + cli + "DIR/data/Новое.txt: Not in the archive; not packed.\n",
                      true});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        const std::string out = dir / ("out" + std::to_string(++n) + ".pkg");
        const auto r = RunCli(dir, {"repack", common, edit, out});
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, ReplaceAll(NativePath(c.Out), "DIR", edit));
        EXPECT_EQ(r.Err, ReplaceAll(NativePath(c.Err), "DIR", edit));
        ASSERT_TRUE(Exists(out));
        EXPECT_EQ(ReadFile(out) == ReadFile(common), c.SameAsArchive);
    }
    // The item whose file is a link kept its own content.
    ASSERT_EQ(
        RunCli(dir, {"pkg", dir / ("out" + std::to_string(n) + ".pkg"), dir / "check"}).Status, 0);
    EXPECT_EQ(ReadFile(dir / "check/readme.txt"), readme);
    EXPECT_EQ(Slurp(dir / "check/data/palette.bin"), "new palette");
    EXPECT_FALSE(Exists(dir / "check/data/Новое.txt"));
}

// With --add, the folder's files the archive does not name are added, in its groups and in new
// ones; one that cannot be is reported as the others are, and the copy is still written.
TEST(Cli, RepackAddAddsTheFilesTheArchiveDoesNotName) {
    TTempDir dir;
    ASSERT_EQ(MakeSamples(dir / "samples"), 0);
    const std::string common = dir / "samples/common.pkg", edit = dir / "dir";
    ASSERT_EQ(RunCli(dir, {"pkg", common, edit}).Status, 0);
    const std::string added = edit + NativePath("/data/Новое.txt"),
                      deep = edit + NativePath("/extra/глубже/one.bin"),
                      tooLong = edit + NativePath("/") + std::string(64, 'x');
    WriteFile(added, ToBytes("new"));
    std::filesystem::create_directories(PathOf(edit + NativePath("/extra/глубже")));
    WriteFile(deep, TextData(70000, 1));
    WriteFile(tooLong, ToBytes("long"));

    const auto r = RunCli(dir, {"repack", "--add", common, edit, dir / "new.pkg"});
    EXPECT_EQ(r.Status, 1);
    const std::string cli = "dorvane-cli: ";
    EXPECT_EQ(r.Err, cli + tooLong + ": Name longer than 63 characters; not added.\n");
    // One line for each file added, naming it.
    EXPECT_NE(r.Out.find(": " + added + "\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("ZL02: " + deep + "\n"), std::string::npos) << r.Out;
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 2);
    ASSERT_EQ(RunCli(dir, {"pkg", dir / "new.pkg", dir / "check"}).Status, 0);
    EXPECT_EQ(Slurp(dir / "check/data/Новое.txt"), "new");
    EXPECT_EQ(ReadFile(dir / "check/extra/глубже/one.bin"), TextData(70000, 1));
    EXPECT_FALSE(Exists(dir / ("check/" + std::string(64, 'x'))));
    // Without it, nothing is added.
    const auto plain = RunCli(dir, {"repack", common, edit, dir / "plain.pkg"});
    EXPECT_EQ(plain.Status, 1);
    EXPECT_EQ(plain.Out, "");
    EXPECT_TRUE(ReadFile(dir / "plain.pkg") == ReadFile(common));
}

// Errors of the packing commands: one line on standard error naming the file concerned, nothing
// on standard output, exit 1, and no output file (2 and the command's help for bad usage).
TEST(Cli, PackingErrorsNameTheFileAndWriteNothing) {
    TTempDir dir;
    ASSERT_EQ(MakeSamples(dir / "samples"), 0);
    const std::string common = dir / "samples/common.pkg", edit = dir / "dir";
    ASSERT_EQ(RunCli(dir, {"pkg", common, edit}).Status, 0);
    WriteFile(edit + NativePath("/readme.txt"), ToBytes("changed, so that it is put back"));
    WriteFile(dir / "empty", {});
    WriteFile(dir / "text", ToBytes("some text"));
    // Sparse: the length is what counts.
    const std::pair<const char*, std::uintmax_t> sparse[] = {{"limit", 256u << 20},
                                                             {"below", (256u << 20) - 1}};
    for (const auto& [name, length] : sparse)
        MakeSparseFile(dir / name, length);
    const TBytes archive = ReadFile(common);
    const std::string cli = "dorvane-cli: ";
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
        std::string NotWritten; // a path that must not appear
    };
    const TCase cases[] = {
        {{"pack-zl", dir / "text", dir / "text"},
         1,
         cli + (dir / "text") + ": Cannot replace the input file.\n",
         ""},
        {{"pack-zl", dir / "empty", dir / "empty.dat"},
         1,
         cli + (dir / "empty") + ": Nothing to pack: the file is empty.\n",
         dir / "empty.dat"},
        {{"pack-zl", dir / "limit", dir / "limit.dat"},
         1,
         cli + (dir / "limit") + ": Too large for a ZL file: 256 MiB or more.\n",
         dir / "limit.dat"},
        {{"pack-zl", dir / "missing", dir / "missing.dat"},
         1,
         cli + (dir / "missing") + ": File not found.\n",
         dir / "missing.dat"},
        // A file where OUT's folder would be made.
        {{"pack-zl", dir / "text", dir / "text/sub/text.dat"},
         1,
         cli + (dir / "text/sub/text.dat") + ": Invalid filename.\n",
         ""},
        {{"repack", common, edit, common},
         1,
         cli + common + ": Cannot replace the input file.\n",
         ""},
        // Refused before the archive is read: what it holds makes no difference.
        {{"repack", dir / "text", edit, dir / "text"},
         1,
         cli + (dir / "text") + ": Cannot replace the input file.\n",
         ""},
        // A file the run reads is no place for the copy either.
        {{"repack", common, edit, edit + NativePath("/readme.txt")},
         1,
         cli + edit + NativePath("/readme.txt") + ": Cannot replace the input file.\n",
         ""},
        {{"repack", dir / "missing.pkg", edit, dir / "o1.pkg"},
         1,
         cli + (dir / "missing.pkg") + ": File not found.\n",
         dir / "o1.pkg"},
        {{"repack", common, dir / "missing", dir / "o2.pkg"},
         1,
         cli + (dir / "missing") + ": File not found.\n",
         dir / "o2.pkg"},
        {{"repack", common, dir / "text", dir / "o3.pkg"},
         1,
         cli + (dir / "text") + ": Invalid filename.\n",
         dir / "o3.pkg"},
        {{"pack-zl", "--level", "13", dir / "text", dir / "o4.dat"},
         2,
         cli + "--level: N must be a whole number from 0 to 12, not '13'\nTry 'dorvane-cli pack-zl "
               "--help'.\n",
         dir / "o4.dat"},
        {{"repack", "--level", "-1", common, edit, dir / "o5.pkg"},
         2,
         cli + "--level: N must be a whole number from 0 to 12, not '-1'\nTry 'dorvane-cli repack "
               "--help'.\n",
         dir / "o5.pkg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const auto r = RunCli(dir, c.Args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, c.Err);
        if (!c.NotWritten.empty()) {
            EXPECT_FALSE(Exists(c.NotWritten));
        }
    }
    // What an error kept the run from replacing is as it was.
    EXPECT_EQ(ReadFile(common), archive);
    EXPECT_EQ(Slurp(dir / "text"), "some text");
    EXPECT_EQ(Slurp(edit + NativePath("/readme.txt")), "changed, so that it is put back");
    // One byte less than the limit is packed.
    const auto r = RunCli(dir, {"pack-zl", "--level", "1", dir / "below", dir / "below.dat"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "ZL02: " + (dir / "below.dat") + "\n");
}

TEST(Cli, HelpAndVersion) {
    TTempDir dir;
    auto r = RunCli(dir, {"--help"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, ParseCommandLine({"--help"}).HelpText);
    r = RunCli(dir, {"list", "--help"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, ParseCommandLine({"list", "--help"}).HelpText);
    r = RunCli(dir, {"--version"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.rfind("dorvane-cli ", 0), 0u);
}

} // namespace
