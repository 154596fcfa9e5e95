// What the command-line tests of both systems share: running the program, reading its output.
#pragma once

#include "tests/support/RunHelpers.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::test {

// How the program ends a line it prints: "\r\n" on Windows, where standard output and error are
// text streams, "\n" elsewhere.
extern const std::string_view LineEnd;

// Runs dorvane-cli with `args` (see RunProgram); what it printed comes back with "\n" for each
// LineEnd, so that one text serves both systems (the Windows tests check the ends themselves).
TProgramRun RunCli(const TTempDir& dir, std::vector<std::string> args,
                   const std::function<void(TProcessId)>& during = {},
                   const std::vector<std::string>& extraEnv = {},
                   std::chrono::seconds endLimit = ChildEndLimit);

std::vector<std::string> SplitLines(const std::string& text);

// Waits until `done` holds, for WaitLimit at the most; whether it came to hold. What the tests
// wait for comes within milliseconds; the limit allows for a loaded machine and the sanitizers.
inline constexpr std::chrono::seconds WaitLimit{20};
bool WaitFor(const std::function<bool()>& done);

// `text` with every run of exactly eight upper-case hex digits as "XXXXXXXX": an address.
std::string WithoutAddresses(const std::string& text);

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// Runs the sample maker, which writes common.pkg and rus.dat into `folder`; its exit status.
int MakeSamples(const std::string& folder);

// The plain files below `folder`, '/'-separated from it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

// The files of two folders that differ: held by one only, or with other bytes.
std::vector<std::string> Differences(const std::string& a, const std::string& b);

// Puts a file at `path` whose name holds a control character (as an archive's name may), one
// that may not be replaced; returns the error a run that is to write there ends with. Where
// the system refuses such names, nothing is put there.
std::string PlaceControlNamedFile(const std::string& path);

// Makes `at` a symbolic link to `target`; false where the system, or the rights the tests run
// with, allow none.
bool MakeSymbolicLink(const std::string& target, const std::string& at);

} // namespace dorvane::test
