// The command-line tests only a POSIX system can run.
//
// What only a POSIX system lets the command-line tests do: preload a library, deliver signals,
// see a process's open files, close a pipe, give the program a terminal; and file names that
// hold control characters.
#include "cli/ConsoleOps.h"
#include "tests/cli/CliHelpers.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <pty.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dorvane::test {

const std::string_view LineEnd = "\n";

std::string PlaceControlNamedFile(const std::string& path) {
    fixtures::WriteFile(path, fixtures::ToBytes("kept"));
    MakeReadOnly(path);
    return "File access denied";
}

bool MakeSymbolicLink(const std::string& target, const std::string& at) {
    return ::symlink(target.c_str(), at.c_str()) == 0;
}

} // namespace dorvane::test

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

// Runs dorvane-cli with `args`, its standard output on the descriptor `log` (closed here) and its
// standard error in the file `err`: the exit status as waitpid gives it, or none when it was
// killed for not ending.
std::optional<int> RunCliLoggingTo(const std::vector<std::string>& args, int log,
                                   const std::string& err) {
    const std::string cli = DORVANE_CLI_PATH;
    std::vector<const char*> argv{cli.c_str()};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, log, 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(log);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + cli);
    TChildWatch watch(pid);
    const int status = watch.Wait();
    if (watch.Late())
        return std::nullopt;
    return status;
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

TEST(Cli, NamesCannotForgeLinesOrDriveTheTerminal) {
    const struct {
        std::string Text, Shown;
    } shown[] = {
        {"FILE: out/\x1b[2J\x07x\x7f\tz\n", "FILE: out/?[2J?x??z?"},
        {"GRP : out/Кордалия ~", "GRP : out/Кордалия ~"},
        {"", ""},
        // U+0080 to U+009F (CSI among them) as one '?' each; the characters about them kept,
        // those whose UTF-8 holds bytes 0x80 to 0x9F too.
        {"a\xC2\x9B[2Jb\xC2\x80\xC2\x85\xC2\x9F", "a?[2Jb???"},
        {"\xC2\xA0\xE2\x80\x9C\xF0\x9F\x98\x80", "\xC2\xA0\xE2\x80\x9C\xF0\x9F\x98\x80"},
        // Not UTF-8: byte by byte, as a one-byte code page shows it.
        {"\x9B[2J\xFF\x1b", "?[2J\xFF?"},
        {"\x80\x9F\xA0\xC2", "??\xA0\xC2"},
        {"Ж\xC2\x9B\xFF", "\xD0?\xC2?\xFF"},
        // An overlong form, a surrogate, a value past the last code point, a cut sequence.
        {"\xC1\x9B", "\xC1?"},
        {"\xE0\x82\x9B", "\xE0??"},
        {"\xED\xA0\x80", "\xED\xA0?"},
        {"\xF4\x90\x80\x80", "\xF4???"},
        {"ok\xE2\x80", "ok\xE2?"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(ShownText(c.Text), c.Shown) << c.Text;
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

    // So are the names of a folder's files in a repacking's notes, UTF-8 or not.
    WriteFile((dir / "out/\xC2\x9B") + "2J", ToBytes("a"));
    WriteFile((dir / "out/\x9B") + "2K", ToBytes("b"));
    r = RunCli(dir, {"repack", dir / "in.pkg", dir / "out", dir / "new.pkg"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "dorvane-cli: " + (dir / "out/?2K") +
                         ": Not in the archive; not packed.\n"
                         "dorvane-cli: " +
                         (dir / "out/?2J") + ": Not in the archive; not packed.\n");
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
        auto r = RunCli(
            dir, {"pkg", dir / "in.pkg", out},
            [&](pid_t pid) {
                ASSERT_TRUE(WaitFor([&] { return Exists(out + "/a"); }))
                    << c.Name << ": the first file was not written";
                // The big item is under way once its unnamed output file has taken some of it: a
                // signal sent before would stop the run ahead of it.
                ASSERT_TRUE(WaitFor([&] { return HasOpenUnnamed(pid, out, 1u << 20); }))
                    << c.Name << ": the big item was not being written";
                for (const int signal : c.Signals) {
                    ::kill(pid, signal);
                    ::usleep(100000); // one at a time: a pending signal is not counted twice
                }
            },
            {}, c.Written.size() == 2 ? ChildLimit : ChildEndLimit); // the big item is finished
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
    auto r = RunCli(
        dir, {"zl", dir / "rus.dat", dir / "out"},
        [&](pid_t pid) {
            // Once the run has the file open, its handlers are in place.
            ASSERT_TRUE(WaitFor([&] { return HasOpen(pid, dir / "rus.dat"); }))
                << "the run did not open its input";
            ::kill(pid, SIGINT);
        },
        {}, ChildLimit); // the whole file is written still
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
    const std::string out = dir / "out", err = dir / "err";
    const auto status = RunCliLoggingTo({"pkg", dir / "in.pkg", out}, fds[1], err);
    ASSERT_TRUE(status) << "the run did not end; killed. Its errors: " << Slurp(err);
    // Not killed by SIGPIPE, and stopped early rather than unpacking everything unseen.
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_LT(ListDir(out).size(), items.size());
    // The error concerns no file of the run.
    EXPECT_EQ(Slurp(err), "dorvane-cli: Cannot write the log to standard output.\n");
}

// A run that cannot get the memory it needs says so in words of its own, not the library's: a
// ZL01 file is inflated in memory, which a limit on the program's address space refuses.
TEST(Cli, AFailedAllocationReadsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtime needs more address space than any limit leaves";
#endif
    TTempDir dir;
    WriteFile(dir / "rus.dat", Zl01(TextData(5000)));
    const auto r = RunProgram(dir, {"/bin/sh", "-c", "ulimit -v 150000 && exec \"$0\" \"$@\"",
                                    DORVANE_CLI_PATH, "zl", dir / "rus.dat", dir / "out"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "dorvane-cli: " + (dir / "rus.dat") + ": Out of memory.\n");
    EXPECT_EQ(ListDir(dir / "out"), Lines{});
    // The same file unpacks where the memory is there.
    EXPECT_EQ(RunCli(dir, {"zl", dir / "rus.dat", dir / "out"}).Status, 0);
    EXPECT_EQ(ReadFile(dir / "out/rus.dat"), TextData(5000));
}

// A run that fails while its log cannot be written (standard output on a full device) ends with
// its own error, which says what went wrong with the files; the lost log is the error only of a
// run that nothing else ended.
TEST(Cli, TheRunsOwnErrorWinsOverALostLog) {
    TTempDir dir;
    TBytes damaged = BuildArchive(Group("", {Stored("a", "first"), Stored("b", "second")})).Bytes;
    damaged.resize(damaged.size() - 3); // the last item's data ends early
    WriteFile(dir / "damaged.pkg", damaged);
    TBytes zl = Zl02(TextData(5000));
    zl.resize(zl.size() / 2);
    WriteFile(dir / "damaged.dat", zl);
    WriteFile(dir / "whole.pkg", BuildArchive(Group("", {Stored("a", "first")})).Bytes);
    struct {
        std::vector<std::string> Args;
        std::string Err;
    } const cases[] = {
        {{"pkg", dir / "damaged.pkg", dir / "out1"},
         "dorvane-cli: " + (dir / "damaged.pkg") + ": Incomplete files: 1.\n"},
        {{"zl", dir / "damaged.dat", dir / "out2"},
         "dorvane-cli: " + (dir / "damaged.dat") + ": Damaged compressed data.\n"},
        {{"pkg", dir / "whole.pkg", dir / "out3"},
         "dorvane-cli: Cannot write the log to standard output.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[1]);
        const std::string err = dir / "err";
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        const auto status = RunCliLoggingTo(c.Args, full, err);
        ASSERT_TRUE(status) << "the run did not end; killed. Its errors: " << Slurp(err);
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 1);
        EXPECT_EQ(Slurp(err), c.Err);
    }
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
    const std::string out = dir / "out.pkg", err = dir / "err";
    const auto status = RunCliLoggingTo({"repack", common, edit, out}, fds[1], err);
    ASSERT_TRUE(status) << "the run did not end; killed. Its errors: " << Slurp(err);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(Slurp(err), "dorvane-cli: " + edit +
                              "/extra: Not in the archive; not packed.\n"
                              "dorvane-cli: Cannot write the log to standard output.\n");
    EXPECT_TRUE(Exists(out));
}

// How long the repacking below may take to pack its big file at the slowest level.
constexpr std::chrono::seconds RepackLimit{180};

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
        std::chrono::seconds EndLimit; // the run's end once signalled
    };
    // Packing the big file at the slowest level takes tens of seconds on a loaded machine.
    const TCase cases[] = {
        {"one Ctrl-C", {SIGINT}, 130, RepackLimit},
        {"a second Ctrl-C", {SIGINT, SIGINT}, 130, ChildEndLimit},
        {"SIGTERM", {SIGTERM}, 143, ChildEndLimit},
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
        const auto r = RunCli(
            dir, {"repack", "--level", "12", dir / "in.pkg", edit, out + "/out.pkg"},
            [&](pid_t pid) {
                // The big file's chunks are being added to the copy.
                ASSERT_TRUE(WaitFor([&] {
                    return HasOpenUnnamed(pid, out, archiveSize + (64u << 10));
                })) << "the big file's chunks were not being added";
                for (const int signal : c.Signals) {
                    ::kill(pid, signal);
                    ::usleep(100000);
                }
            },
            {}, c.EndLimit);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(r.Out.find("FILE: " + edit + "/z"), std::string::npos) << r.Out;
        EXPECT_EQ(ListDir(out), Lines{}); // no copy, no temporary file
    }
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
    TChildWatch watch(pid);
    // Read while it runs, so that a full terminal buffer never holds it up. A run killed for its
    // deadline closes the terminal too.
    std::string shown;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(terminal, buf, sizeof buf)) > 0)
        shown.append(buf, static_cast<std::size_t>(n));
    ::close(terminal);
    const int status = watch.Wait();
    ASSERT_FALSE(watch.Late()) << "the run did not end; killed. It showed: " << shown;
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
        // The item's line, however far through its bytes the run is.
        if ((line.starts_with("2/2 files ") || line.starts_with("1/2 files ")) &&
            line.find("% /") != std::string::npos) {
            EXPECT_TRUE(line.ends_with("-именем.bin")) << "the name is kept";
            EXPECT_NE(line.find("..."), std::string::npos);
            pathSeen = true;
        }
    }
    EXPECT_TRUE(pathSeen) << shown;
    EXPECT_TRUE(lines.front().starts_with("0/2 files 0%")) << lines.front();
}

} // namespace

namespace {

// What a test may put at a path that is not a plain file: where the system or the rights the
// tests run with allow none (a device needs root), false.
enum class TNode { Fifo, Socket, Device, Link };

bool MakeNode(TNode kind, const std::string& path, const std::string& linkTarget = {}) {
    switch (kind) {
    case TNode::Fifo:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case TNode::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || path.size() >= sizeof address.sun_path)
            return false;
        std::copy(path.begin(), path.end(), address.sun_path);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    case TNode::Device: // the null device, made here: never the system's own
        return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    case TNode::Link:
        return ::symlink(linkTarget.c_str(), path.c_str()) == 0;
    }
    return false;
}

// The kind of what stands at `path`, not following a link; 0 when nothing does.
mode_t KindAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

} // namespace

// An input that only reads on from where it is, or never ends, is refused before anything is
// logged or made, naming it; a pipe with no writer holds nothing up.
TEST(Cli, InputsThatAreNotPlainFilesAreRefusedFirst) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a", "1")})).Bytes);
    ASSERT_EQ(RunCli(dir, {"pkg", dir / "in.pkg", dir / "mod"}).Status, 0);
    ASSERT_TRUE(MakeNode(TNode::Fifo, dir / "fifo"));
    ASSERT_TRUE(MakeNode(TNode::Socket, dir / "socket"));
    for (const std::string& input : {dir / "fifo", dir / "socket", std::string("/dev/zero")}) {
        const std::vector<std::vector<std::string>> commands = {
            {"pkg", input, dir / "out"},
            {"zl", input, dir / "out"},
            {"list", input},
            {"pack-zl", input, dir / "out/x.zl"},
            {"repack", input, dir / "mod", dir / "out/x.pkg"},
            {"repack", dir / "in.pkg", dir / "mod", input}};
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + input);
            const std::string& named = args[0] == "repack" && args[1] != input ? args[3] : input;
            const TProgramRun r = RunCli(dir, args);
            EXPECT_EQ(r.Status, 1);
            EXPECT_EQ(r.Out, "");
            EXPECT_EQ(r.Err, "dorvane-cli: " + named + ": Not a plain file.\n");
            EXPECT_FALSE(Exists(dir / "out"));
        }
    }
    EXPECT_EQ(KindAt(dir / "fifo"), S_IFIFO);
}

// What stands at an output's name and is not a plain file is left exactly as it is: packing
// refuses it, a link included (the user named that path); unpacking refuses anything but a file
// or a link at an item's name (a link there is replaced, never written through).
TEST(Cli, OutputsThatAreNotPlainFilesAreLeftAsTheyAre) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a", "1")})).Bytes);
    WriteFile(dir / "file", ToBytes("some file"));
    WriteFile(dir / "target", ToBytes("a link's target"));
    ASSERT_EQ(RunCli(dir, {"pkg", dir / "in.pkg", dir / "mod"}).Status, 0);
    WriteFile(dir / "mod/a", ToBytes("changed"));
    struct TCase {
        TNode Kind;
        std::string Command;
    };
    const TCase cases[] = {
        {TNode::Fifo, "pack-zl"},   {TNode::Fifo, "repack"},   {TNode::Fifo, "pkg"},
        {TNode::Socket, "pack-zl"}, {TNode::Socket, "repack"}, {TNode::Socket, "pkg"},
        {TNode::Device, "pack-zl"}, {TNode::Device, "repack"}, {TNode::Device, "pkg"},
        {TNode::Link, "pack-zl"},   {TNode::Link, "repack"}};
    int made = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command + " over node kind " + std::to_string(static_cast<int>(c.Kind)));
        TTempDir run;
        const std::string out = c.Command == "pkg" ? run / "out/a" : run / "out";
        if (c.Command == "pkg")
            std::filesystem::create_directories(run / "out");
        if (!MakeNode(c.Kind, out, dir / "target"))
            continue; // a device needs root
        ++made;
        const mode_t before = KindAt(out);
        const std::vector<std::string> args =
            c.Command == "pack-zl" ? std::vector<std::string>{"pack-zl", dir / "file", out}
            : c.Command == "repack"
                ? std::vector<std::string>{"repack", dir / "in.pkg", dir / "mod", out}
                : std::vector<std::string>{"pkg", dir / "in.pkg", run / "out"};
        const TProgramRun r = RunCli(run, args);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "dorvane-cli: " + out + ": Not a plain file.\n");
        EXPECT_EQ(KindAt(out), before);
        if (c.Kind == TNode::Link) {
            EXPECT_EQ(std::filesystem::read_symlink(out).string(), dir / "target");
        }
        EXPECT_TRUE(NoTemporaries(c.Command == "pkg" ? run / "out" : run.Path()));
    }
    EXPECT_EQ(Slurp(dir / "target"), "a link's target");
    EXPECT_GE(made, 8);
}
