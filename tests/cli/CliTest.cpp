#include "cli/CommandLine.h"
#include "cli/ConsoleOps.h"
#include "tests/support/RunHelpers.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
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
    EXPECT_EQ(r.Err, "dorvane-cli: iconv cannot convert from CP1251.\n");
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
        SCOPED_TRACE(::testing::PrintToString(args));
        auto r = RunCli(dir, args);
        EXPECT_EQ(r.Status, status);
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
