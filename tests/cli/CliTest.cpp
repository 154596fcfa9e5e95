#include "cli/CommandLine.h"
#include "cli/ConsoleOps.h"
#include "cli/ErrorLine.h"
#include "cli/StatusLine.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

struct TResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::string Drain(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    return text;
}

// Runs dorvane-cli with `args`; standard output and error go to files so that neither pipe
// can fill up and stall the child. `during` acts on the running child (sends it signals).
TResult RunCli(const TTempDir& dir, std::vector<std::string> args,
               const std::function<void(pid_t)>& during = {},
               const std::vector<std::string>& extraEnv = {}) {
    args.insert(args.begin(), DORVANE_CLI_PATH);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = dir / ".stdout", errPath = dir / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    TResult r;
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        if (during)
            during(pid);
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    int fd = ::open(outPath.c_str(), O_RDONLY);
    r.Out = Drain(fd);
    ::close(fd);
    fd = ::open(errPath.c_str(), O_RDONLY);
    r.Err = Drain(fd);
    ::close(fd);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return r;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// `text` with every run of exactly eight upper-case hex digits as "XXXXXXXX": an address.
std::string WithoutAddresses(const std::string& text) {
    const auto hex = [&](std::size_t i) {
        return i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) &&
               !std::islower(static_cast<unsigned char>(text[i]));
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t run = 0;
        while (hex(i + run))
            ++run;
        if (run == 8) {
            out += "XXXXXXXX";
            i += run;
        } else {
            out += text.substr(i, run == 0 ? 1 : run);
            i += run == 0 ? 1 : run;
        }
    }
    return out;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(CommandLine, ParsesEachCommandWithItsOptionsAnywhere) {
    using TAction = TCommandLine::TAction;
    struct TCase {
        std::vector<std::string> Args;
        TAction Action;
        bool Addr, Raw, Keep, Long;
        std::string Input, Dest;
        std::vector<std::string> Paths;
    };
    const TCase cases[] = {
        {{"pkg", "--addr", "a.pkg", "--raw", "out"},
         TAction::Pkg,
         true,
         true,
         false,
         false,
         "a.pkg",
         "out",
         {}},
        {{"pkg", "a.pkg", "out", "data/*.txt", "--keep", "Ресурсы/"},
         TAction::Pkg,
         false,
         false,
         true,
         false,
         "a.pkg",
         "out",
         {"data/*.txt", "Ресурсы/"}},
        {{"pkg", "--", "--odd.pkg", "out", "--x"},
         TAction::Pkg,
         false,
         false,
         false,
         false,
         "--odd.pkg",
         "out",
         {"--x"}},
        {{"zl", "--addr", "rus.dat", "out"},
         TAction::Zl,
         true,
         false,
         false,
         false,
         "rus.dat",
         "out",
         {}},
        {{"list", "a.pkg", "--long"}, TAction::List, false, false, false, true, "a.pkg", "", {}},
        {{"list", "a.pkg"}, TAction::List, false, false, false, false, "a.pkg", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TCommandLine cmd = ParseCommandLine(c.Args);
        EXPECT_EQ(cmd.Action, c.Action);
        EXPECT_EQ(cmd.ShowAddr, c.Addr);
        EXPECT_EQ(cmd.Raw, c.Raw);
        EXPECT_EQ(cmd.Keep, c.Keep);
        EXPECT_EQ(cmd.Long, c.Long);
        EXPECT_EQ(cmd.Input, c.Input);
        EXPECT_EQ(cmd.Dest, c.Dest);
        EXPECT_EQ(cmd.Paths, c.Paths);
    }
    EXPECT_EQ(ParseCommandLine({"--version"}).Action, TAction::Version);
}

// The packing commands take their options before, between and after the operands, and the
// level from the lowest to the highest there is.
TEST(CommandLine, ParsesThePackingCommandsWithTheirOptionsAnywhere) {
    using TAction = TCommandLine::TAction;
    struct TCase {
        std::vector<std::string> Args;
        TAction Action;
        bool Zl01;
        int Level;
        std::string Input, Dest, Output;
    };
    const TCase cases[] = {
        {{"pack-zl", "a.txt", "a.dat"}, TAction::PackZl, false, 9, "a.txt", "", "a.dat"},
        {{"pack-zl", "--zl01", "a.txt", "--level", "0", "a.dat"},
         TAction::PackZl,
         true,
         0,
         "a.txt",
         "",
         "a.dat"},
        {{"pack-zl", "a.txt", "a.dat", "--level=12", "--zl01"},
         TAction::PackZl,
         true,
         12,
         "a.txt",
         "",
         "a.dat"},
        {{"pack-zl", "--", "--odd.txt", "out.dat"},
         TAction::PackZl,
         false,
         9,
         "--odd.txt",
         "",
         "out.dat"},
        {{"repack", "a.pkg", "dir", "new.pkg"},
         TAction::Repack,
         false,
         9,
         "a.pkg",
         "dir",
         "new.pkg"},
        {{"repack", "--level", "12", "a.pkg", "dir", "new.pkg"},
         TAction::Repack,
         false,
         12,
         "a.pkg",
         "dir",
         "new.pkg"},
        {{"repack", "a.pkg", "--level", "0", "dir", "new.pkg"},
         TAction::Repack,
         false,
         0,
         "a.pkg",
         "dir",
         "new.pkg"},
        {{"repack", "Ресурсы.pkg", "папка", "новый.pkg", "--level=1"},
         TAction::Repack,
         false,
         1,
         "Ресурсы.pkg",
         "папка",
         "новый.pkg"},
        // Decimal whatever its leading zeros: never octal.
        {{"repack", "--level", "012", "a.pkg", "dir", "new.pkg"},
         TAction::Repack,
         false,
         12,
         "a.pkg",
         "dir",
         "new.pkg"},
        {{"pack-zl", "--level=09", "a.txt", "a.dat"},
         TAction::PackZl,
         false,
         9,
         "a.txt",
         "",
         "a.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TCommandLine cmd = ParseCommandLine(c.Args);
        EXPECT_EQ(cmd.Action, c.Action);
        EXPECT_EQ(cmd.Zl01, c.Zl01);
        EXPECT_EQ(cmd.Level, c.Level);
        EXPECT_EQ(cmd.Input, c.Input);
        EXPECT_EQ(cmd.Dest, c.Dest);
        EXPECT_EQ(cmd.Output, c.Output);
        EXPECT_TRUE(cmd.Paths.empty());
    }
}

TEST(CommandLine, BadUsageSendsToTheHelpOfTheCommandConcerned) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Text; // a part of the error's text
        std::string Hint;
    };
    const TCase cases[] = {
        {{}, "A subcommand is required", "Try 'dorvane-cli --help'."},
        {{"unpack", "a", "b"}, "unknown command 'unpack'", "Try 'dorvane-cli --help'."},
        {{"--bogus"}, "--bogus", "Try 'dorvane-cli --help'."},
        {{"pkg", "a"}, "DEST is required", "Try 'dorvane-cli pkg --help'."},
        {{"pkg", "--bogus", "a", "b"}, "--bogus", "Try 'dorvane-cli pkg --help'."},
        {{"pkg", "a", "b", ""}, "an empty PATH names no item", "Try 'dorvane-cli pkg --help'."},
        {{"pkg", "a", "b", "//"}, "an empty PATH names no item", "Try 'dorvane-cli pkg --help'."},
        {{"zl", "--raw", "a", "b"}, "--raw", "Try 'dorvane-cli zl --help'."},
        {{"zl", "a", "b", "c"}, "c", "Try 'dorvane-cli zl --help'."},
        {{"list"}, "ARCHIVE is required", "Try 'dorvane-cli list --help'."},
        {{"list", "--keep", "a"}, "--keep", "Try 'dorvane-cli list --help'."},
        {{"list", "a", "b"}, "b", "Try 'dorvane-cli list --help'."},
        // The level: one below and one above the range, and what is no whole number.
        {{"pack-zl", "--level", "-1", "a", "b"},
         "N must be a whole number from 0 to 12, not '-1'",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "13", "a", "b"}, "not '13'", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "0x5", "a", "b"}, "not '0x5'", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "+5", "a", "b"}, "not '+5'", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "00100", "a", "b"},
         "not '00100'",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a", "b", "--level=nine"}, "nine", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "1.5", "a", "b"}, "1.5", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a", "b", "--level"}, "--level", "Try 'dorvane-cli pack-zl --help'."},
        {{"repack", "--level", "-1", "a", "d", "o"},
         "not '-1'",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d", "o", "--level", "13"},
         "not '13'",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "--level", "", "d", "o"}, "--level", "Try 'dorvane-cli repack --help'."},
        // Operands missing, empty, or one too many; another command's options.
        {{"pack-zl"}, "FILE is required", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a"}, "OUT is required", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "", "b"},
         "FILE: an empty path names no file",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a", ""},
         "OUT: an empty path names no file",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a", "b", "c"}, "not expected: c", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--raw", "a", "b"},
         "not expected: --raw",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"repack"}, "ARCHIVE is required", "Try 'dorvane-cli repack --help'."},
        {{"repack", "a"}, "DIR is required", "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d"}, "OUT is required", "Try 'dorvane-cli repack --help'."},
        {{"repack", "", "d", "o"},
         "ARCHIVE: an empty path names no file",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "", "o"},
         "DIR: an empty path names no file",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d", ""},
         "OUT: an empty path names no file",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d", "o", "x"}, "not expected: x", "Try 'dorvane-cli repack --help'."},
        {{"repack", "--zl01", "a", "d", "o"},
         "not expected: --zl01",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d", "o", "--keep"},
         "not expected: --keep",
         "Try 'dorvane-cli repack --help'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        try {
            ParseCommandLine(c.Args);
            ADD_FAILURE() << "accepted";
        } catch (const TUsageError& e) {
            EXPECT_NE(e.Text.find(c.Text), std::string::npos) << e.Text;
            EXPECT_EQ(HelpHint(e), c.Hint);
        }
    }
}

TEST(CommandLine, EachCommandHasItsOwnHelp) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Usage; // the first line
        std::vector<std::string> Mentions;
    };
    const TCase cases[] = {
        {{"--help"},
         "Usage: dorvane-cli COMMAND ...",
         {"  pkg [--addr] [--raw] [--keep] ARCHIVE DEST [PATH...]\n", "  zl [--addr] FILE DEST\n",
          "  list [--long] ARCHIVE\n", "--version", "130 stopped"}},
        {{"pkg", "--help"},
         "Usage: dorvane-cli pkg [--addr] [--raw] [--keep] ARCHIVE DEST [PATH...]",
         {"--addr", "--raw", "--keep", "ARCHIVE", "DEST", "PATH"}},
        // Help is given even where the operands are missing or wrong.
        {{"pkg", "a.pkg", "-h"},
         "Usage: dorvane-cli pkg [--addr] [--raw] [--keep] ARCHIVE DEST [PATH...]",
         {"--keep"}},
        {{"zl", "--help"}, "Usage: dorvane-cli zl [--addr] FILE DEST", {"--addr", "FILE", "DEST"}},
        {{"list", "--help"}, "Usage: dorvane-cli list [--long] ARCHIVE", {"--long", "ARCHIVE"}},
        {{"--help"},
         "Usage: dorvane-cli COMMAND ...",
         {"  pack-zl [--zl01] [--level N] FILE OUT\n", "  repack [--level N] ARCHIVE DIR OUT\n"}},
        {{"pack-zl", "--help"},
         "Usage: dorvane-cli pack-zl [--zl01] [--level N] FILE OUT",
         {"--zl01", "--level N", "0 (stored) to 12", "9 by default", "FILE", "OUT", "256 MiB"}},
        {{"repack", "--help"},
         "Usage: dorvane-cli repack [--level N] ARCHIVE DIR OUT",
         {"--level N", "0 (stored) to 12", "ARCHIVE", "DIR", "OUT", "not ARCHIVE"}},
        {{"repack", "a.pkg", "-h"},
         "Usage: dorvane-cli repack [--level N] ARCHIVE DIR OUT",
         {"DIR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TCommandLine cmd = ParseCommandLine(c.Args);
        ASSERT_EQ(cmd.Action, TCommandLine::TAction::Help);
        EXPECT_EQ(cmd.HelpText.substr(0, cmd.HelpText.find('\n')), c.Usage);
        for (const auto& text : c.Mentions)
            EXPECT_NE(cmd.HelpText.find(text), std::string::npos) << text;
    }
    // A command's help is its own: the other commands' options are not in it.
    const std::string listHelp = ParseCommandLine({"list", "--help"}).HelpText;
    EXPECT_EQ(listHelp.find("--raw"), std::string::npos);
    EXPECT_EQ(listHelp.find("--keep"), std::string::npos);
    const std::string packHelp = ParseCommandLine({"pack-zl", "--help"}).HelpText;
    EXPECT_EQ(packHelp.find("ARCHIVE"), std::string::npos);
    EXPECT_EQ(packHelp.find("--addr"), std::string::npos);
    const std::string repackHelp = ParseCommandLine({"repack", "--help"}).HelpText;
    EXPECT_EQ(repackHelp.find("--zl01"), std::string::npos);
    EXPECT_EQ(repackHelp.find("--raw"), std::string::npos);
}

TEST(Cli, UnpacksAnArchiveWithTheLogOnStandardOutput) {
    TTempDir dir;
    auto archive = BuildArchive(
        Group("", {Stored("a.txt", "alpha"), Group("sub", {Compressed("b", TextData(70000))})}));
    WriteFile(dir / "in.pkg", archive.Bytes);
    auto r = RunCli(dir, {"pkg", dir / "in.pkg", dir / "out"});
    EXPECT_EQ(r.Status, 0);
    const std::string out = dir / "out";
    EXPECT_EQ(r.Out, "GRP : " + out + "\nFILE: " + out + "/a.txt\nGRP : " + out +
                         "/sub\nZL02: " + out + "/sub/b\n");
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(ReadFile(out + "/sub/b"), TextData(70000));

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
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Paths.front());
        const std::string out = dir / ("out" + std::to_string(++n));
        std::vector<std::string> args = {"pkg", dir / c.Archive, out};
        args.insert(args.end(), c.Paths.begin(), c.Paths.end());
        const auto r = RunCli(dir, args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, ReplaceAll(c.Out, "OUT", out));
        EXPECT_EQ(r.Err, ReplaceAll(c.Err, "DIR", dir.Path()));
    }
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
    EXPECT_EQ(WithoutAddresses(lines[1]), "KEEP [XXXXXXXX]: " + out + "/a");
    EXPECT_EQ(WithoutAddresses(lines[2]), "FILE [XXXXXXXX]: " + out + "/b");
    EXPECT_EQ(WithoutAddresses(lines[3]), "KEEP [XXXXXXXX]: " + out + "/c");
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

// Archive names need the code-page converter; a single file does not. Without the converter an
// archive run ends with an error, and a single-file run is not held up by it.
TEST(Cli, AMissingCodePageEndsOnlyTheRunsThatNeedIt) {
    TTempDir dir;
    WriteFile(dir / "rus.dat", Zl02(TextData(5000)));
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a", "x")})).Bytes);
    // The sanitizers' runtime would otherwise refuse a library loaded ahead of it.
    const std::vector<std::string> env = {std::string("LD_PRELOAD=") + DORVANE_NO_CODE_PAGE,
                                          "ASAN_OPTIONS=verify_asan_link_order=0"};
    auto r = RunCli(dir, {"zl", dir / "rus.dat", dir / "zl"}, {}, env);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFile(dir / "zl/rus.dat"), TextData(5000));

    r = RunCli(dir, {"pkg", dir / "in.pkg", dir / "pkg"}, {}, env);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "dorvane-cli: " + (dir / "in.pkg") + ": iconv cannot convert from CP1251.\n");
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
    ::chmod((dir / "ro/a").c_str(), 0444);
    WriteFile(dir / "esc/\x1b[1m", ToBytes("kept"));
    ::chmod((dir / "esc/\x1b[1m").c_str(), 0444);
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
    // A name from the archive in an error line cannot drive the terminal either.
    const auto r = RunCli(dir, {"pkg", dir / "in.pkg", dir / "esc"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, cli + (dir / "esc/?[1m") + ": File access denied.\n");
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

TEST(Cli, NamesCannotForgeLinesOrDriveTheTerminal) {
    EXPECT_EQ(ShownText("FILE: out/\x1b[2J\x07x\x7f\tz\n"), "FILE: out/?[2J?x??z?");
    EXPECT_EQ(ShownText("GRP : out/Кордалия ~"), "GRP : out/Кордалия ~");
    // In a pipe or a file as on a terminal; the file itself keeps its exact name.
    TTempDir dir;
    WriteFile(
        dir / "in.pkg",
        BuildArchive(Group("", {Stored("\x1b[31m", "1"), Stored("x\nFILE: forged", "2")})).Bytes);
    auto r = RunCli(dir, {"pkg", dir / "in.pkg", dir / "out"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "GRP : " + (dir / "out") + "\nFILE: " + (dir / "out/?[31m") +
                         "\nFILE: " + (dir / "out/x?FILE: forged") + "\n");
    EXPECT_EQ(Slurp(dir / "out/\x1b[31m"), "1");
}

// Waits until `done` holds, for 30 s at the most.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 30000; ++i) {
        if (done())
            return true;
        ::usleep(1000);
    }
    return false;
}

// True when the process `pid` has the file `path` open.
bool HasOpen(pid_t pid, const std::string& path) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
        std::error_code readError;
        if (std::filesystem::read_symlink(fd.path(), readError) == path)
            return true;
    }
    return false;
}

// True when the process `pid` has an unnamed file of at least `size` bytes open in the folder
// `dir` (the system shows one as "DIR/#inode (deleted)"). Small files written ahead are unnamed
// for a moment too: the size tells a large item's output from them.
bool HasOpenUnnamed(pid_t pid, const std::string& dir, std::uint64_t size) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
        std::error_code readError;
        struct stat st {};
        if (std::filesystem::read_symlink(fd.path(), readError).string().starts_with(dir + "/#") &&
            ::stat(fd.path().c_str(), &st) == 0 && std::uint64_t(st.st_size) >= size)
            return true;
    }
    return false;
}

TEST(Cli, SignalsEndTheRunWithTheLogCompleteAndNothingHalfWritten) {
    TTempDir dir;
    // The middle item is large (512 MiB of zeros, cheap to store), so that a signal sent once
    // the first file is there arrives while it is being written.
    TEntry big = Compressed("big", {});
    big.ChunkList = std::vector<TBytes>(8192, Zl02(TBytes(65536, 0)));
    big.Size = 8192u * 65536;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored("a", "first"), big, Stored("z", "last")})).Bytes);
    struct TCase {
        const char* Name;
        std::vector<int> Signals;
        int Status;
        std::vector<std::string> Written; // the log's files, and what the folder holds
    };
    const TCase cases[] = {
        {"SIGTERM", {SIGTERM}, 143, {"a"}},
        {"SIGHUP", {SIGHUP}, 129, {"a"}},
        {"a second Ctrl-C", {SIGINT, SIGINT}, 130, {"a"}},
        {"one Ctrl-C: the item under way is finished", {SIGINT}, 130, {"a", "big"}},
    };
    for (const auto& c : cases) {
        const std::string out = dir / c.Name;
        auto r = RunCli(dir, {"pkg", dir / "in.pkg", out}, [&](pid_t pid) {
            ASSERT_TRUE(WaitFor([&] { return Exists(out + "/a"); })) << c.Name;
            // The big item is under way once its unnamed output file has taken some of it: a
            // signal sent before would stop the run ahead of it.
            ASSERT_TRUE(WaitFor([&] { return HasOpenUnnamed(pid, out, 1u << 20); })) << c.Name;
            for (const int signal : c.Signals) {
                ::kill(pid, signal);
                ::usleep(100000); // one at a time: a pending signal is not counted twice
            }
        });
        EXPECT_EQ(r.Status, c.Status) << c.Name;
        std::string log = "GRP : " + out + "\n";
        for (const auto& name : c.Written)
            log += (name == "big" ? "ZL02: " : "FILE: ") + out + "/" + name + "\n";
        EXPECT_EQ(r.Out, log) << c.Name;
        EXPECT_EQ(r.Err, "") << c.Name;
        EXPECT_EQ(ListDir(out), c.Written) << c.Name; // no partial or temporary file
    }
}

TEST(Cli, SingleFileRunFinishedDespiteACtrlCExitsZero) {
    TTempDir dir;
    const TBytes content(96u << 20, 'z');
    WriteFile(dir / "rus.dat", Zl02(content, 1));
    auto r = RunCli(dir, {"zl", dir / "rus.dat", dir / "out"}, [&](pid_t pid) {
        // Once the run has the file open, its handlers are in place.
        WaitFor([&] { return HasOpen(pid, dir / "rus.dat"); });
        ::kill(pid, SIGINT);
    });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "ZL: : " + (dir / "out/rus.dat") + "\n");
    EXPECT_EQ(ReadFile(dir / "out/rus.dat"), content);
}

TEST(Cli, ClosedLogPipeEndsTheRunWithAnError) {
    TTempDir dir;
    std::vector<TEntry> items;
    for (int i = 0; i < 5000; ++i)
        items.push_back(Stored("file-with-a-long-name-" + std::to_string(i), "x"));
    WriteFile(dir / "in.pkg", BuildArchive(Group("", items)).Bytes);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]); // nobody reads the log
    const std::string cli = DORVANE_CLI_PATH, in = dir / "in.pkg", out = dir / "out";
    const char* argv[] = {cli.c_str(), "pkg", in.c_str(), out.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const std::string err = dir / "err";
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Not killed by SIGPIPE, and stopped early rather than unpacking everything unseen.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_LT(ListDir(out).size(), items.size());
    // The error concerns no file of the run.
    EXPECT_EQ(Slurp(err), "dorvane-cli: Cannot write the log to standard output.\n");
}

// Runs the sample maker, which writes common.pkg and rus.dat into `folder`; its exit status.
int MakeSamples(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string program = DORVANE_MAKE_SAMPLES_PATH;
    const char* argv[] = {program.c_str(), folder.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The plain files below `folder`, '/'-separated from it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files.push_back(std::filesystem::relative(e.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// The files of two folders that differ: held by one only, or with other bytes.
std::vector<std::string> Differences(const std::string& a, const std::string& b) {
    const std::vector<std::string> inA = FilesBelow(a), inB = FilesBelow(b);
    std::vector<std::string> differ;
    std::set_symmetric_difference(inA.begin(), inA.end(), inB.begin(), inB.end(),
                                  std::back_inserter(differ));
    for (const auto& file : inA)
        if (std::binary_search(inB.begin(), inB.end(), file) &&
            ReadFile(a + "/" + file) != ReadFile(b + "/" + file))
            differ.push_back(file);
    return differ;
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
        args.push_back(folder + "/rus.dat");
        r = RunCli(dir, args);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out, c.Form + ": " + folder + "/rus.dat\n");
        EXPECT_EQ(r.Err, "");
        const TBytes packed = ReadFile(folder + "/rus.dat");
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), c.Form);
        sizes.push_back(packed.size());
        r = RunCli(dir, {"zl", folder + "/rus.dat", dir / ("check" + std::to_string(n))});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(ReadFile(dir / ("check" + std::to_string(n)) + "/rus.dat"), edited);
    }
    // The level is the one asked for: none at 0, the most at 12; and the same stream in both
    // forms, ZL01's header four bytes shorter.
    EXPECT_GT(sizes[2], edited.size());
    EXPECT_LT(sizes[0], sizes[2]);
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
    const std::string names = edit + "/Ресурсы/Имена.txt", map = edit + "/data/maps/world.map";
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
    const TBytes readme = ReadFile(edit + "/readme.txt");
    const std::string cli = "dorvane-cli: ";
    struct TCase {
        const char* Name;
        std::function<void()> Change; // done to the folder before the run, on top of the last
        int Status;
        std::string Out, Err; // DIR for the folder
        bool SameAsArchive;
    };
    const TCase cases[] = {
        {"nothing changed", [] {}, 0, "", "", true},
        {"a file the archive does not name",
         [&] { WriteFile(edit + "/data/Новое.txt", ToBytes("new")); }, 1, "",
         cli + "DIR/data/Новое.txt: Not in the archive; not packed.\n", true},
        {"and a link in place of an item's file",
         [&] {
             std::filesystem::remove(edit + "/readme.txt");
             std::filesystem::create_symlink(edit + "/data/palette.bin", edit + "/readme.txt");
         },
         1, "",
         cli + "DIR/readme.txt: A link; not followed, not packed.\n" + cli +
             "DIR/data/Новое.txt: Not in the archive; not packed.\n",
         true},
        {"and an item's file changed",
         [&] { WriteFile(edit + "/data/palette.bin", ToBytes("new palette")); }, 1,
         "FILE: DIR/data/palette.bin\n",
         cli + "DIR/readme.txt: A link; not followed, not packed.\n" + cli +
             "DIR/data/Новое.txt: Not in the archive; not packed.\n",
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        const std::string out = dir / ("out" + std::to_string(++n) + ".pkg");
        const auto r = RunCli(dir, {"repack", common, edit, out});
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, ReplaceAll(c.Out, "DIR", edit));
        EXPECT_EQ(r.Err, ReplaceAll(c.Err, "DIR", edit));
        ASSERT_TRUE(Exists(out));
        EXPECT_EQ(ReadFile(out) == ReadFile(common), c.SameAsArchive);
    }
    // The item whose file is a link kept its own content.
    ASSERT_EQ(RunCli(dir, {"pkg", dir / "out4.pkg", dir / "check"}).Status, 0);
    EXPECT_EQ(ReadFile(dir / "check/readme.txt"), readme);
    EXPECT_EQ(Slurp(dir / "check/data/palette.bin"), "new palette");
    EXPECT_FALSE(Exists(dir / "check/data/Новое.txt"));
}

// Errors of the packing commands: one line on standard error naming the file concerned, nothing
// on standard output, exit 1, and no output file (2 and the command's help for bad usage).
TEST(Cli, PackingErrorsNameTheFileAndWriteNothing) {
    TTempDir dir;
    ASSERT_EQ(MakeSamples(dir / "samples"), 0);
    const std::string common = dir / "samples/common.pkg", edit = dir / "dir";
    ASSERT_EQ(RunCli(dir, {"pkg", common, edit}).Status, 0);
    WriteFile(edit + "/readme.txt", ToBytes("changed, so that it is put back"));
    WriteFile(dir / "empty", {});
    WriteFile(dir / "text", ToBytes("some text"));
    // Sparse: the length is what counts.
    const std::pair<const char*, std::uintmax_t> sparse[] = {{"limit", 256u << 20},
                                                             {"below", (256u << 20) - 1}};
    for (const auto& [name, length] : sparse) {
        WriteFile(dir / name, ToBytes("x"));
        std::filesystem::resize_file(dir / name, length);
    }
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
        {{"pack-zl", dir / "text", dir / "no/such/folder/text.dat"},
         1,
         cli + (dir / "no/such/folder/text.dat") + ": Invalid filename.\n",
         dir / "no"},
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
        {{"repack", common, edit, edit + "/readme.txt"},
         1,
         cli + edit + "/readme.txt: Cannot replace the input file.\n",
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
    EXPECT_EQ(Slurp(edit + "/readme.txt"), "changed, so that it is put back");
    // One byte less than the limit is packed.
    const auto r = RunCli(dir, {"pack-zl", "--level", "1", dir / "below", dir / "below.dat"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "ZL02: " + (dir / "below.dat") + "\n");
}

// Standard output carries the log alone: with it closed, the notes still come on standard error,
// and the error that the log was lost comes last.
TEST(Cli, RepackNotesComeBeforeTheErrorLine) {
    TTempDir dir;
    ASSERT_EQ(MakeSamples(dir / "samples"), 0);
    const std::string common = dir / "samples/common.pkg", edit = dir / "dir";
    ASSERT_EQ(RunCli(dir, {"pkg", common, edit}).Status, 0);
    WriteFile(edit + "/readme.txt", ToBytes("changed"));
    WriteFile(edit + "/extra", ToBytes("not in the archive"));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]); // nobody reads the log
    const std::string cli = DORVANE_CLI_PATH, out = dir / "out.pkg", err = dir / "err";
    const char* argv[] = {cli.c_str(),  "repack",    common.c_str(),
                          edit.c_str(), out.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Slurp(err), "dorvane-cli: " + edit +
                              "/extra: Not in the archive; not packed.\n"
                              "dorvane-cli: Cannot write the log to standard output.\n");
    EXPECT_TRUE(Exists(out));
}

// A stop ends a repacking before its next item and writes no copy: the one under way is packed
// (at the slowest level, so that the signal arrives while it is), then nothing more.
TEST(Cli, SignalsStopARepackWithNoCopyWritten) {
    TTempDir dir;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored("a", "first"), Compressed("big", TextData(10)),
                                      Stored("z", "last")}))
                  .Bytes);
    const std::uint64_t archiveSize = ReadFile(dir / "in.pkg").size();
    struct TCase {
        const char* Name;
        std::vector<int> Signals;
        int Status;
    };
    const TCase cases[] = {
        {"one Ctrl-C", {SIGINT}, 130},
        {"a second Ctrl-C", {SIGINT, SIGINT}, 130},
        {"SIGTERM", {SIGTERM}, 143},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string edit = dir / ("dir" + std::to_string(++n)),
                          out = dir / ("out" + std::to_string(n));
        ASSERT_EQ(RunCli(dir, {"pkg", dir / "in.pkg", edit}).Status, 0);
        WriteFile(edit + "/big", TextData(8u << 20, 7));
        WriteFile(edit + "/z", ToBytes("changed too"));
        std::filesystem::create_directories(out);
        const auto r =
            RunCli(dir, {"repack", "--level", "12", dir / "in.pkg", edit, out + "/out.pkg"},
                   [&](pid_t pid) {
                       // The big file's chunks are being added to the copy.
                       ASSERT_TRUE(WaitFor(
                           [&] { return HasOpenUnnamed(pid, out, archiveSize + (64u << 10)); }));
                       for (const int signal : c.Signals) {
                           ::kill(pid, signal);
                           ::usleep(100000);
                       }
                   });
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(r.Out.find("FILE: " + edit + "/z"), std::string::npos) << r.Out;
        EXPECT_EQ(ListDir(out), Lines{}); // no copy, no temporary file
    }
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

TEST(StatusLine, ProgressTellsFilesOfTheCountOrTheFileAtHand) {
    const std::tuple<std::optional<TRunProgress>, std::uint32_t, std::uint32_t, std::string>
        cases[] = {
            {TRunProgress{true, 3, 12, 50, 200}, 0, 0, "3/12 files 25%"},
            {TRunProgress{true, 0, 0, 0, 0}, 0, 0, "0/0 files 100%"},
            {TRunProgress{false, 7, 0, 0, 0}, 0, 0, "7 files"},
            // The archive's progress wins over the item's.
            {TRunProgress{true, 1, 4, 0, 0}, 10, 5, "1/4 files 25%"},
            {std::nullopt, 200, 50, "25%"},
            {std::nullopt, 200, 0, ""},
            {std::nullopt, 0, 0, ""},
        };
    for (const auto& [run, max, pos, text] : cases)
        EXPECT_EQ(ProgressText(run, max, pos), text) << text;
}

TEST(StatusLine, FitsTheTerminalInCharactersCutInTheMiddle) {
    const std::string path = "/home/u/Kordal/Ресурсы/Имена.txt"; // 32 characters
    struct TCase {
        std::string Progress, Path;
        std::size_t Columns;
        std::string Line;
    };
    const TCase cases[] = {
        {"3/12 files 25%", path, 80, "3/12 files 25% " + path},
        // Exactly as wide as the terminal less its last column, and one short of that.
        {"1%", path, 36, "1% " + path},
        {"1%", path, 35, "1% /home/u/K...l/Ресурсы/Имена.txt"},
        {"", path, 33, path},
        {"", path, 32, "/home/u/K...l/Ресурсы/Имена.txt"},
        {"1%", "Имена", 80, "1% Имена"},
        // Too narrow for a path worth showing: the progress stands alone, cut if need be.
        {"3/12 files 25%", path, 20, "3/12 files 25%"},
        {"3/12 files 25%", path, 8, "3...25%"},
        {"3/12 files 25%", "", 80, "3/12 files 25%"},
        {"", "", 80, ""},
        {"1%", path, 0, ""},
        {"1%", path, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Columns) + " columns");
        EXPECT_EQ(StatusLine(c.Progress, c.Path, c.Columns), c.Line);
    }
    EXPECT_EQ(FitMiddle("ЖЖЖЖЖЖЖЖЖЖ", 10), "ЖЖЖЖЖЖЖЖЖЖ");
    EXPECT_EQ(FitMiddle("ЖЖЖЖЖЖЖЖЖЖ", 9), "ЖЖ...ЖЖЖЖ");
    EXPECT_EQ(FitMiddle("ЖЖЖЖЖЖЖЖЖЖ", 3), "ЖЖЖ");
    EXPECT_EQ(FitMiddle("ЖЖЖЖЖЖЖЖЖЖ", 0), "");
}

// The characters of `text`, where it is valid UTF-8; -1 where it is not (a letter cut short).
int Utf8Characters(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
        if (i + length > text.size())
            return -1;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return -1;
        i += length;
    }
    return count;
}

// On a terminal, standard error carries one line redrawn in place: the run's progress and the
// path at hand, never wider than the terminal less its last column, never a letter cut in
// half, and cleared at the end. The log still goes to standard output alone.
TEST(Cli, ProgressOnATerminalFitsItsWidthAndIsClearedAtTheEnd) {
    TTempDir dir;
    // A long item (512 MiB of zeros, cheap to store) keeps the run going past several redraws.
    const std::string name = "Большой-файл-с-длинным-именем.bin";
    TEntry big = Compressed(AnsiName(name), {});
    big.ChunkList = std::vector<TBytes>(8192, Zl02(TBytes(65536, 0)));
    big.Size = 8192u * 65536;
    WriteFile(
        dir / "in.pkg",
        BuildArchive(Group("", {Stored("a", "first"),
                                Group(AnsiName("Ресурсы"), {Group(AnsiName("Глубоко"), {big})})}))
            .Bytes);
    constexpr unsigned short Columns = 40;
    int terminal = -1, side = -1;
    struct winsize size {};
    size.ws_col = Columns;
    size.ws_row = 24;
    ASSERT_EQ(::openpty(&terminal, &side, nullptr, nullptr, &size), 0);
    const std::string cli = DORVANE_CLI_PATH, in = dir / "in.pkg", out = dir / "out",
                      log = dir / "log";
    const char* argv[] = {cli.c_str(), "pkg", in.c_str(), out.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, side, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(side);
    // Read while it runs, so that a full terminal buffer never holds it up.
    std::string shown;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(terminal, buf, sizeof buf)) > 0)
        shown.append(buf, static_cast<std::size_t>(n));
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Slurp(log), "GRP : " + out + "\nFILE: " + out + "/a\nGRP : " + out +
                              "/Ресурсы\nGRP : " + out + "/Ресурсы/Глубоко\nZL02: " + out +
                              "/Ресурсы/Глубоко/" + name + "\n");

    const std::string redraw = "\r\x1b[K";
    ASSERT_TRUE(shown.starts_with(redraw)) << shown;
    EXPECT_TRUE(shown.ends_with(redraw)) << "not cleared at the end";
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < shown.size();) {
        const std::size_t next = shown.find(redraw, at + redraw.size());
        lines.push_back(shown.substr(at + redraw.size(), next - at - redraw.size()));
        at = next == std::string::npos ? shown.size() : next;
    }
    // The log goes to a file: nothing takes the line off the screen between its redraws.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_NE(lines[i], "") << "cleared before redraw " << i + 1 << " of " << lines.size();
    bool pathSeen = false;
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        const int characters = Utf8Characters(line);
        EXPECT_GE(characters, 0) << "a letter cut in half";
        EXPECT_LE(characters, Columns - 1);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        if (line.starts_with("2/2 files 0% ") || line.starts_with("1/2 files 0% ")) {
            EXPECT_TRUE(line.ends_with("-именем.bin")) << "the name is kept";
            EXPECT_NE(line.find("..."), std::string::npos);
            pathSeen = true;
        }
    }
    EXPECT_TRUE(pathSeen) << shown;
    EXPECT_TRUE(lines.front().starts_with("0/2 files 0%")) << lines.front();
}

} // namespace
