// Runs of the code under test and of child programs, as the tests start and check them.
#pragma once

#include "archive/Catalogue.h"
#include "archive/PkgUnpacker.h"
#include "archive/RunProgress.h"
#include "platform/FileSystem.h"
#include "run/RunGuard.h"
#include "tests/fixtures/ArchiveBuilder.h"
#include "tests/support/FakeOps.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dorvane::test {

// A log, or a folder's names, as tests spell them.
using Lines = std::vector<std::string>;

// What one archive run left for a test to check.
struct TArchiveRun {
    std::optional<std::string> Error; // the text of the error that ended the run, if one did
    std::vector<std::string> Lines;   // the lines this run logged
    // The catalogue as the run left it, in reading order (slot N at index N - 1).
    std::vector<TGroupRec> Groups;
    std::vector<TItemRec> Items;
    TRunTally Tally;                    // what the run wrote
    std::vector<std::string> Unmatched; // the selected paths that met nothing
};

// Unpacks the archive at `input` into `dest` with `ops`, which carries the run's options
// (addresses shown, raw copy, what happens between items), and `choice`.
// Its files are reached through `fs`.
TArchiveRun RunArchiveFile(TFakeOps& ops, const std::string& input, const std::string& dest,
                           TFileSystem& fs = RealFileSystem(), const TUnpackChoice& choice = {});

// Writes `archive` into `dir`/in.pkg and unpacks it into `dest`, or `dir`/out when none is
// given.
TArchiveRun RunArchive(const TTempDir& dir, const fixtures::TBytes& archive, TFakeOps& ops,
                       const std::string& dest = "", TFileSystem& fs = RealFileSystem(),
                       const TUnpackChoice& choice = {});
// The same with options left as they are by default.
TArchiveRun RunArchive(const TTempDir& dir, const fixtures::TBytes& archive,
                       const std::string& dest = "");

// One file item alone in an archive a test wrote, as its record gives it.
struct TItemAt {
    std::string Archive; // the archive's path
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
};

// Writes an archive whose root holds `item` alone to `dir`/in.pkg, its last `dropTail` bytes left
// out, so that the archive ends inside the item's data.
TItemAt WriteOneItem(const TTempDir& dir, const fixtures::TEntry& item, std::size_t dropTail = 0);

// Unpacks the ZL file at `input` into the folder `dest`; returns the run's error text, if any.
std::optional<std::string> RunZlFile(TFakeOps& ops, const std::string& input,
                                     const std::string& dest, TFileSystem& fs = RealFileSystem());

// A log line as a test expects it: `tag` (four characters), " [XXXXXXXX]" with `address` in
// upper-case hex when addresses are `shown`, ": " and `path`.
std::string ExpectedLine(const std::string& tag, bool shown, std::uint32_t address,
                         const std::string& path);

// The text of the error `f` raises, or "" when it raises none. `f` is a run of the code under
// test, given up on as hung after RunLimit.
inline std::string ErrorOf(const std::function<void()>& f) {
    const THangGuard guard("the call under test");
    return RunGuarded(f).value_or("");
}

// How long a child process a test starts may take, on a loaded machine and in the sanitizers'
// build: its whole run, and its end once a test has stopped it. Past either it is killed and the
// test fails, where waiting on would hold the test until ctest's timeout.
inline constexpr std::chrono::seconds ChildLimit{60};
inline constexpr std::chrono::seconds ChildEndLimit{20};

// The system's id of a running process.
using TProcessId = std::int64_t;

// Waits for the end of a child process, killing it (SIGKILL) once its deadline has passed; a
// child not waited for is killed when the watch ends (the test gave up on it). POSIX only.
class TChildWatch {
public:
    TChildWatch(TProcessId pid, std::chrono::seconds limit = ChildLimit);
    ~TChildWatch();
    TChildWatch(const TChildWatch&) = delete;
    TChildWatch& operator=(const TChildWatch&) = delete;

    // The child is to end within `limit` from now instead.
    void Limit(std::chrono::seconds limit);
    // Kills it now.
    void Kill();
    // Waits for its end and takes it; the status as waitpid gives it.
    int Wait();
    // It was killed for its deadline.
    bool Late() const { return WasLate; }

private:
    TProcessId Pid;
    std::mutex Lock;
    std::condition_variable Changed;
    std::chrono::steady_clock::time_point Deadline;
    bool Ended = false, WasLate = false, Taken = false;
    std::thread Watch;
};

// Runs `body` in a child process, so that limits, signals and identities stay there; returns
// what it reported, "killed by signal N", or its report followed by "[exit status N]"; one that
// runs past ChildLimit is killed and says so. POSIX systems only: it forks.
std::string InChild(const std::function<std::string()>& body);

// What a program left: its exit status (128 + N when signal N ended it), standard output and
// standard error.
struct TProgramRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the program `args[0]` with the other `args` as its arguments, each handed over exactly,
// capturing its standard output and error. `during` acts on the running child (stops it, asks
// what it has open); `extraEnv` holds NAME=VALUE settings added to its environment. `dir` may
// hold files the capture needs meanwhile; none is left. A program still running ChildLimit after
// its start, or `endLimit` after `during` returned, is killed, and the test fails with what it
// printed; one whose `during` failed fatally is killed at once.
TProgramRun RunProgram(const TTempDir& dir, const std::vector<std::string>& args,
                       const std::function<void(TProcessId)>& during = {},
                       const std::vector<std::string>& extraEnv = {},
                       std::chrono::seconds endLimit = ChildEndLimit);

// Runs the program as RunProgram does, its standard output a pipe nobody reads any more (the
// reading end closed before the start, as a reader that has taken what it wanted leaves it):
// Out stays empty.
TProgramRun RunProgramWithReaderGone(const TTempDir& dir, const std::vector<std::string>& args);

// The file's bytes as text (for short content checks).
std::string Slurp(const std::string& path);

} // namespace dorvane::test
