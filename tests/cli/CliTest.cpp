#include "cli/CommandLine.h"
#include "cli/ConsoleOps.h"
#include "tests/support/RunHelpers.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace dorvane;
using namespace dorvane::test;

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
// can fill up and stall the child.
TResult RunCli(const TTempDir& dir, std::vector<std::string> args) {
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
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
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

TEST(CommandLine, ParsesCommandsOptionsAndOperands) {
    auto cmd = ParseCommandLine({"pkg", "--addr", "a.pkg", "--raw", "out"});
    EXPECT_EQ(cmd.Action, TCommandLine::TAction::Pkg);
    EXPECT_TRUE(cmd.ShowAddr);
    EXPECT_TRUE(cmd.Raw);
    EXPECT_EQ(cmd.Input, "a.pkg");
    EXPECT_EQ(cmd.Dest, "out");
    cmd = ParseCommandLine({"zl", "--", "--odd-name", "out"});
    EXPECT_EQ(cmd.Action, TCommandLine::TAction::Zl);
    EXPECT_EQ(cmd.Input, "--odd-name");
    EXPECT_EQ(ParseCommandLine({"--help"}).Action, TCommandLine::TAction::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}).Action, TCommandLine::TAction::Version);

    const std::vector<std::vector<std::string>> bad = {
        {},
        {"unpack", "a", "b"},
        {"pkg", "a"},
        {"pkg", "a", "b", "c"},
        {"zl", "--raw", "a", "b"},
        {"pkg", "--bogus", "a", "b"},
    };
    for (const auto& args : bad)
        EXPECT_THROW(ParseCommandLine(args), TUsageError) << (args.empty() ? "" : args[0]);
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

TEST(Cli, UnpacksAZlFile) {
    TTempDir dir;
    WriteFile(dir / "rus.dat", Zl02(TextData(5000)));
    auto r = RunCli(dir, {"zl", "--addr", dir / "rus.dat", dir / "out"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "ZL:  [00000004]: " + (dir / "out/rus.dat") + "\n");
    EXPECT_EQ(ReadFile(dir / "out/rus.dat"), TextData(5000));
}

TEST(Cli, ErrorsAndUsageHaveTheirExitStatuses) {
    TTempDir dir;
    TBytes cut = BuildArchive(Group("", {Stored("a", "0123456789")})).Bytes;
    cut.resize(cut.size() - 3);
    WriteFile(dir / "cut.pkg", cut);
    WriteFile(dir / "not.dat", ToBytes("nothing"));
    const std::tuple<std::vector<std::string>, int, std::string> cases[] = {
        {{"pkg", dir / "missing.pkg", dir / "out"}, 1, "dorvane-cli: File not found.\n"},
        {{"pkg", dir / "cut.pkg", dir / "out"}, 1, "dorvane-cli: Incomplete files: 1.\n"},
        {{"zl", dir / "not.dat", dir / "out"}, 1, "dorvane-cli: Not a ZL file.\n"},
        {{"pkg", dir / "cut.pkg", ""}, 1, "dorvane-cli: Unable to create directory.\n"},
        {{"pkg", "only-one"}, 2, ""},
        {{"frobnicate"}, 2, ""},
    };
    for (const auto& [args, status, err] : cases) {
        auto r = RunCli(dir, args);
        EXPECT_EQ(r.Status, status) << args[0] << " " << args[1];
        if (status == 1) {
            EXPECT_EQ(r.Err, err);
        } else {
            EXPECT_NE(r.Err.find("Try 'dorvane-cli --help'"), std::string::npos);
            EXPECT_EQ(r.Out, "");
        }
    }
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

TEST(Cli, HelpAndVersion) {
    TTempDir dir;
    auto r = RunCli(dir, {"--help"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("dorvane-cli pkg [--addr] [--raw] ARCHIVE DEST"), std::string::npos);
    r = RunCli(dir, {"--version"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.rfind("dorvane-cli ", 0), 0u);
}

} // namespace
