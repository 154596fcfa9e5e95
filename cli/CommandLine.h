#pragma once

#include <string>
#include <vector>

namespace dorvane {

struct TCommandLine {
    enum class TAction { Pkg, Zl, List, Help, Version };
    TAction Action = TAction::Help;
    bool ShowAddr = false;
    bool Raw = false;
    bool Keep = false;
    bool Long = false;
    std::string Input;
    std::string Dest;
    std::vector<std::string> Paths; // the archive paths a `pkg` run is limited to
    std::string HelpText;           // with Help: the program's or the command's help
};

// Bad usage: what is wrong, and the command whose help tells more (empty: the program's).
struct TUsageError {
    std::string Text;
    std::string Command;
};

// Parses the arguments after the program name; throws TUsageError on bad usage.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The line that sends a user who got the usage wrong to the help that tells more.
std::string HelpHint(const TUsageError& error);

} // namespace dorvane
