// dorvane-cli's entry point: parses the command line, runs it and sets the exit status.
#include "cli/CommandLine.h"
#include "cli/ConsoleOps.h"
#include "cli/ErrorLine.h"
#include "platform/CaseFold.h"
#include "platform/Console.h"
#include "platform/Interrupts.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "run/Runner.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#ifndef DORVANE_VERSION
#define DORVANE_VERSION "0"
#endif

using namespace dorvane;

namespace {

using TAction = TCommandLine::TAction;

TRunInput RunInputOf(const TCommandLine& cmd) {
    using TMode = TRunInput::TMode;
    const TMode mode = cmd.Action == TAction::Pkg      ? TMode::Archive
                       : cmd.Action == TAction::Zl     ? TMode::SingleFile
                       : cmd.Action == TAction::PackZl ? TMode::PackZl
                       : cmd.Action == TAction::Repack ? TMode::Repack
                       : cmd.Action == TAction::Test   ? TMode::Test
                       : cmd.Action == TAction::TestZl ? TMode::TestZl
                                                       : TMode::List;
    TRunInput input(mode, cmd.Input, cmd.Folder);
    input.Output = cmd.Output;
    input.Selection = cmd.Paths;
    input.SelectionRules = cmd.PathRules;
    input.Keep = cmd.Keep;
    input.Listing = cmd.Sum    ? TListingForm::JsonSums
                    : cmd.Json ? TListingForm::Json
                    : cmd.Long ? TListingForm::Long
                               : TListingForm::Lines;
    input.Zl01 = cmd.Zl01;
    input.Level = cmd.Level;
    input.AddNew = cmd.AddNew;
    return input;
}

// An archive of --each whose own folder an earlier one of the same command line has: unpacked,
// it would replace that one's files with its own.
inline constexpr const char* FolderTakenText = "Not unpacked: its folder is an earlier archive's";

// A folder as the system tells names apart: whatever its case where the system ignores it.
std::string FolderKey(const std::string& folder) {
    return SystemPathRules().IgnoreCase ? Folded(folder) : folder;
}

// The runs a command line asks for, in order: one, or one per input it names.
std::vector<TRunInput> RunsOf(const TCommandLine& cmd) {
    if (cmd.Inputs.empty())
        return {RunInputOf(cmd)};
    std::vector<TRunInput> runs;
    for (const std::string& input : cmd.Inputs) {
        TRunInput run = RunInputOf(cmd);
        run.Input = input;
        if (cmd.Each) {
            run.Folder = BelowFolder(cmd.Folder, OwnFolderName(input));
            run.OwnFolder = true;
        }
        // Several archives' lines say which archive each damaged file is in.
        if (cmd.Action == TAction::Test && cmd.Inputs.size() > 1)
            run.Label = input + ": ";
        runs.push_back(std::move(run));
    }
    return runs;
}

// How one run ended, as an exit status: 0 finished, 1 an error, 130 (128 + the signal) stopped.
// Its errors go to standard error, the one that ended it last.
int EndRun(TRunEnd end, TConsoleOps& ops, bool logLost) {
    if (const int signal = AbortSignal(); signal != 0)
        return 128 + signal;
    // A reader that left has taken what it wanted: nothing more is said.
    if (ops.ReaderGone())
        return 0;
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
    if (cmd.Action == TAction::Help) {
        std::fputs(cmd.HelpText.c_str(), stdout);
        return 0;
    }
    if (cmd.Action == TAction::Version) {
        std::printf("dorvane-cli %s\n", DORVANE_VERSION);
        return 0;
    }

    static char logBuffer[1 << 16];
    std::setvbuf(stdout, logBuffer, _IOFBF, sizeof logBuffer);
    InstallInterruptHandlers();
    TConsoleOps ops(cmd.ShowAddr, cmd.Raw, stdout, IsTerminal(stderr) ? stderr : nullptr);
    // What only reports ends quietly when its reader has taken what it wanted; an unpacking
    // run's log is the record of what it wrote.
    if (cmd.Action == TAction::List || cmd.Action == TAction::Test || cmd.Action == TAction::TestZl)
        ops.EndQuietlyWhenClosed();
    int worst = 0;
    std::set<std::string> ownFolders; // those of the archives unpacked so far
    for (const TRunInput& input : RunsOf(cmd)) {
        if (input.OwnFolder && !ownFolders.insert(FolderKey(input.Folder)).second) {
            std::fputs(ErrorLine(FolderTakenText, input.Input).c_str(), stderr);
            worst = std::max(worst, 1);
            continue;
        }
        bool logLost = false;
        TRunner runner(ops);
        // Whatever ended the run, the log of what was written is complete before its end is
        // taken.
        const auto completeLog = [&](const TRunEnd&) {
            ops.ClearStatus();
            logLost = !ops.FlushLog();
        };
        const TRunEnd end = *runner.Run(input, completeLog); // a fresh runner never refuses
        const int status = EndRun(end, ops, logLost);
        // A stop, or a reader gone, ends the runs still to come too.
        if (status >= 128 || ops.ReaderGone())
            return status;
        worst = std::max(worst, status);
        if (end.Stopped)
            return worst > 0 ? worst : 130;
    }
    return worst;
}
