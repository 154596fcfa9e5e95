#include "archive/PkgUnpacker.h"
#include "archive/ZlFile.h"
#include "cli/CommandLine.h"
#include "cli/ConsoleOps.h"
#include "platform/Console.h"
#include "platform/Interrupts.h"
#include "platform/RunError.h"
#include "run/RunGuard.h"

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
    auto error = [&] {
        TConsoleOps ops(cmd.ShowAddr, cmd.Raw, stdout, IsTerminal(stderr) ? stderr : nullptr);
        return RunGuarded([&] {
            if (cmd.Action == TCommandLine::TAction::Pkg)
                TPkgUnpacker(ops).UnpackPkg(cmd.Input, cmd.Dest);
            else
                UnpackZL(ops, cmd.Input, cmd.Dest);
        });
    }();

    // Whatever ended the run, the log of what was written is complete.
    const bool logLost = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (const int signal = AbortSignal(); signal != 0)
        return 128 + signal;
    if (!error && logLost)
        error = LogWriteError;
    if (error) {
        std::fprintf(stderr, "dorvane-cli: %s\n", DisplayText(*error).c_str());
        return 1;
    }
    // A single-file run takes no stop request: one that finished has done its whole job.
    const bool stopped = StopRequested() && cmd.Action == TCommandLine::TAction::Pkg;
    return stopped ? 130 : 0;
}
