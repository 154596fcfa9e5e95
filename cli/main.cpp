#include "archive/PkgUnpacker.h"
#include "cli/CommandLine.h"
#include "cli/ConsoleOps.h"
#include "core/RunGuard.h"
#include "decompress/ZlFile.h"
#include "platform/RunError.h"

#include <cstdio>
#include <unistd.h>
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
    TConsoleOps::InstallInterruptHandler();
    auto error = [&] {
        TConsoleOps ops(cmd.ShowAddr, cmd.Raw, stdout, ::isatty(STDOUT_FILENO) != 0,
                        ::isatty(STDERR_FILENO) ? stderr : nullptr);
        return RunGuarded([&] {
            if (cmd.Action == TCommandLine::TAction::Pkg)
                TPkgUnpacker(ops).UnpackPkg(cmd.Input, cmd.Dest);
            else
                UnpackZL(ops, cmd.Input, cmd.Dest);
        });
    }();

    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("dorvane-cli: cannot write the log to standard output\n", stderr);
        return 1;
    }
    if (error) {
        std::fprintf(stderr, "dorvane-cli: %s\n", DisplayText(*error).c_str());
        return 1;
    }
    return TConsoleOps::Interrupted() ? 130 : 0;
}
