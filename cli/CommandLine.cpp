#include "cli/CommandLine.h"

namespace dorvane {

const char* const UsageText =
    "Usage:\n"
    "  dorvane-cli pkg [--addr] [--raw] ARCHIVE DEST   unpack a PKG archive into DEST\n"
    "  dorvane-cli zl [--addr] FILE DEST               unpack one ZL file into DEST\n"
    "  dorvane-cli --help | --version\n"
    "\n"
    "Options:\n"
    "  --addr   show each group's and file's position in the log lines\n"
    "  --raw    copy compressed archive items without decompressing them\n"
    "\n"
    "The log lines go to standard output. Ctrl-C stops before the next item; a second\n"
    "Ctrl-C stops at once. Exit status: 0 finished, 1 error, 2 bad usage, 130 stopped.\n";

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine cmd;
    if (args.empty())
        throw TUsageError{"missing command"};
    const std::string& verb = args[0];
    if (verb == "--help" || verb == "-h") {
        cmd.Action = TCommandLine::TAction::Help;
        return cmd;
    }
    if (verb == "--version") {
        cmd.Action = TCommandLine::TAction::Version;
        return cmd;
    }
    if (verb == "pkg")
        cmd.Action = TCommandLine::TAction::Pkg;
    else if (verb == "zl")
        cmd.Action = TCommandLine::TAction::Zl;
    else
        throw TUsageError{"unknown command '" + verb + "'"};

    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--")
            optionsEnded = true;
        else if (!optionsEnded && a == "--addr")
            cmd.ShowAddr = true;
        else if (!optionsEnded && a == "--raw" && cmd.Action == TCommandLine::TAction::Pkg)
            cmd.Raw = true;
        else if (!optionsEnded && a.size() > 1 && a[0] == '-')
            throw TUsageError{"unknown option '" + a + "' for '" + verb + "'"};
        else
            operands.push_back(a);
    }
    if (operands.size() != 2)
        throw TUsageError{"'" + verb + "' takes an input file and a destination folder"};
    cmd.Input = operands[0];
    cmd.Dest = operands[1];
    return cmd;
}

} // namespace dorvane
