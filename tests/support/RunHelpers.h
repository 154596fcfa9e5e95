#pragma once

#include "archive/Catalogue.h"
#include "archive/PkgUnpacker.h"
#include "archive/RunProgress.h"
#include "platform/FileSystem.h"
#include "run/RunGuard.h"
#include "tests/fixtures/ArchiveBuilder.h"
#include "tests/support/FakeOps.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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

// Unpacks the ZL file at `input` into the folder `dest`; returns the run's error text, if any.
std::optional<std::string> RunZlFile(TFakeOps& ops, const std::string& input,
                                     const std::string& dest, TFileSystem& fs = RealFileSystem());

// A log line as a test expects it: `tag` (four characters), " [XXXXXXXX]" with `address` in
// upper-case hex when addresses are `shown`, ": " and `path`.
std::string ExpectedLine(const std::string& tag, bool shown, std::uint32_t address,
                         const std::string& path);

// The text of the error `f` raises, or "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& f) {
    return RunGuarded(f).value_or("");
}

// Runs `body` in a child process, so that limits, signals and identities stay there; returns
// what it reported, "killed by signal N", or its report followed by "[exit status N]". POSIX
// systems only: it forks.
std::string InChild(const std::function<std::string()>& body);

// What a program left: its exit status (128 + N when signal N ended it), standard output and
// standard error.
struct TProgramRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The system's id of a running process.
using TProcessId = std::int64_t;

// Runs the program `args[0]` with the other `args` as its arguments, each handed over exactly,
// capturing its standard output and error. `during` acts on the running child (stops it, asks
// what it has open); `extraEnv` holds NAME=VALUE settings added to its environment. `dir` may
// hold files the capture needs meanwhile; none is left.
TProgramRun RunProgram(const TTempDir& dir, const std::vector<std::string>& args,
                       const std::function<void(TProcessId)>& during = {},
                       const std::vector<std::string>& extraEnv = {});

// The file's bytes as text (for short content checks).
std::string Slurp(const std::string& path);

} // namespace dorvane::test
