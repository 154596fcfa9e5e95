// The command line parsed into one command with its options and operands.
#pragma once

#include "archive/PathRules.h"

#include <string>
#include <vector>

namespace dorvane {

struct TCommandLine {
    enum class TAction { Pkg, Zl, List, Test, TestZl, PackZl, Repack, Help, Version };
    TAction Action = TAction::Help;
    bool ShowAddr = false;
    bool Raw = false;
    bool Keep = false;
    bool Long = false;
    bool Json = false; // `list --json`
    bool Sum = false;  // `list --sum`
    bool Each = false; // `pkg --each`: Folder is DEST, Inputs the archives
    bool Zl01 = false;
    int Level = 9;
    bool AddNew = false; // `repack --add`
    std::string Input;
    std::vector<std::string> Inputs; // what `test`, `test-zl` and `pkg --each` take, in order
    std::string Folder; // where `pkg` and `zl` unpack to; the folder `repack` takes files from
    std::string Output; // the file `pack-zl` and `repack` write
    std::vector<std::string> Paths; // the archive paths a `pkg` run is limited to
    TPathRules PathRules;           // how those are read
    std::string HelpText;           // with Help: the program's or the command's help
};

// Bad usage: what is wrong, and the command whose help tells more (empty: the program's).
struct TUsageError {
    std::string Text;
    std::string Command;
};

// How PATHs are read here: as the system's file names are, '\\' a separator and case ignored
// on Windows.
TPathRules SystemPathRules();

// Parses the arguments after the program name, its PATHs read by `rules`; throws TUsageError
// on bad usage.
TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              TPathRules rules = SystemPathRules());

// The line that sends a user who got the usage wrong to the help that tells more.
std::string HelpHint(const TUsageError& error);

} // namespace dorvane
