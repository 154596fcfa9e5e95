// dorvane-cli's entry point: parses the command line, runs it and sets the exit status.
#include "cli/CommandLine.h"
#include "cli/ConsoleOps.h"
#include "cli/ErrorLine.h"
#include "platform/Console.h"
#include "platform/Interrupts.h"
#include "platform/RunError.h"
#include "run/Runner.h"

#include <cstdio>
#include <vector>

#ifndef DORVANE_VERSION
#define DORVANE_VERSION "0"
#endif

using namespace dorvane;

namespace {

TRunInput RunInputOf(const TCommandLine& cmd) {
    using TMode = TRunInput::TMode;
    using TAction = TCommandLine::TAction;
    const TMode mode = cmd.Action == TAction::Pkg      ? TMode::Archive
                       : cmd.Action == TAction::Zl     ? TMode::SingleFile
                       : cmd.Action == TAction::PackZl ? TMode::PackZl
                       : cmd.Action == TAction::Repack ? TMode::Repack
                                                       : TMode::List;
    TRunInput input(mode, cmd.Input, cmd.Folder);
    input.Output = cmd.Output;
    input.Selection = cmd.Paths;
    input.SelectionRules = cmd.PathRules;
    input.Keep = cmd.Keep;
    input.Long = cmd.Long;
    input.Zl01 = cmd.Zl01;
    input.Level = cmd.Level;
    input.AddNew = cmd.AddNew;
    return input;
}

} // namespace

int main(int argc, char** argv) {
    UseUtf8Console();
    TCommandLine cmd;
    try {
        const std::vector<std::string> arguments = ProgramArguments(argc, argv);
        cmd = ParseCommandLine(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "dorvane-cli: %s\n%s\n", e.Text.c_str(), HelpHint(e).c_str());
        return 2;
    }
    if (cmd.Action == TCommandLine::TAction::Help) {
        std::fputs(cmd.HelpText.c_str(), stdout);
        return 0;
    }
    if (cmd.Action == TCommandLine::TAction::Version) {
        std::printf("dorvane-cli %s\n", DORVANE_VERSION);
        return 0;
    }

    static char logBuffer[1 << 16];
    std::setvbuf(stdout, logBuffer, _IOFBF, sizeof logBuffer);
    InstallInterruptHandlers();
    bool logLost = false;
    TRunEnd end;
    {
        TConsoleOps ops(cmd.ShowAddr, cmd.Raw, stdout, IsTerminal(stderr) ? stderr : nullptr);
        TRunner runner(ops);
        // Whatever ended the run, the log of what was written is complete before its end is
        // taken.
        const auto completeLog = [&](const TRunEnd&) {
            ops.ClearStatus();
            logLost = std::fflush(stdout) != 0 || std::ferror(stdout);
        };
        end = *runner.Run(RunInputOf(cmd), completeLog); // a fresh runner is idle and never refuses
    }

    if (const int signal = AbortSignal(); signal != 0)
        return 128 + signal;
    if (!end.Error && logLost)
        end.Error = LogWriteError;
    // The error that ended the run comes last, after the paths that selected nothing and the
    // files left out.
    for (const std::string& path : end.Unmatched)
        std::fputs(ErrorLine(NotFoundText, path).c_str(), stderr);
    for (const TRunNote& note : end.Notes)
        std::fputs(ErrorLine(note.Text, note.Path).c_str(), stderr);
    if (end.Error)
        std::fputs(ErrorLine(*end.Error, end.Error == LogWriteError ? "" : end.ErrorFile).c_str(),
                   stderr);
    if (end.Error || !end.Unmatched.empty() || !end.Notes.empty())
        return 1;
    return end.Stopped ? 130 : 0;
}
