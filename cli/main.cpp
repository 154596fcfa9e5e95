#include "cli/CommandLine.h"
#include "cli/ConsoleOps.h"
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

int main(int argc, char** argv) {
    TCommandLine cmd;
    try {
        cmd = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "dorvane-cli: %s\nTry 'dorvane-cli --help'.\n", e.Text.c_str());
        return 2;
    }
    if (cmd.Action == TCommandLine::TAction::Help) {
        std::fputs(UsageText, stdout);
        return 0;
    }
    if (cmd.Action == TCommandLine::TAction::Version) {
        std::printf("dorvane-cli %s\n", DORVANE_VERSION);
        return 0;
    }

    static char logBuffer[1 << 16];
    std::setvbuf(stdout, logBuffer, _IOFBF, sizeof logBuffer);
    InstallInterruptHandlers();
    const TRunInput input{cmd.Action == TCommandLine::TAction::Pkg ? TRunInput::TMode::Archive
                                                                   : TRunInput::TMode::SingleFile,
                          cmd.Input, cmd.Dest};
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
        end = *runner.Run(input, completeLog); // a fresh runner is idle and never refuses
    }

    if (const int signal = AbortSignal(); signal != 0)
        return 128 + signal;
    if (!end.Error && logLost)
        end.Error = LogWriteError;
    if (end.Error) {
        std::fprintf(stderr, "dorvane-cli: %s\n", DisplayText(*end.Error).c_str());
        return 1;
    }
    return end.Stopped ? 130 : 0;
}
