// One run of a front end: which unpacking, listing or packing it is, and how it ended.
#include "run/Runner.h"

#include "archive/ArchiveCheck.h"
#include "archive/ArchiveListing.h"
#include "archive/PkgUnpacker.h"
#include "archive/WindowOps.h"
#include "archive/ZlFile.h"
#include "pack/ArchiveRepacker.h"
#include "pack/ZlPacker.h"
#include "platform/ScopeExit.h"
#include "run/RunGuard.h"

#include <chrono>

namespace dorvane {

TRunner::TRunner(TWindowOps& ops, TFileSystem& fs) : Ops(ops), Fs(fs) {}

std::optional<TRunEnd> TRunner::Run(const TRunInput& input, const TFinish& finish) {
    if (Current != TRunState::Idle)
        return std::nullopt;
    Current = TRunState::Running;
    CloseAsked = false;
    // Idle again however the run leaves, a front end's finishing step throwing included.
    const TScopeExit backToIdle([this] { Current = TRunState::Idle; });

    using TMode = TRunInput::TMode;
    const bool archive = input.Mode == TMode::Archive;
    const bool list = input.Mode == TMode::List || input.Mode == TMode::Test;
    const bool repack = input.Mode == TMode::Repack;
    TRunEnd end;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<TRunFailure> failure = RunGuardedFailure([&] {
        // Made for each archive run, inside the guard: what it needs (the names' code page
        // among it) fails as that run's error, and never stands in a single-file run's way.
        if (archive) {
            TPkgUnpacker unpacker(Ops, Fs);
            // What was written counts however the run ends.
            const TScopeExit keepTally([&] {
                end.Tally = unpacker.Tally();
                end.Progress = unpacker.Progress();
                end.Unmatched = unpacker.Unmatched();
            });
            unpacker.UnpackPkg(
                input.Input, input.Folder,
                {input.Selection, input.Keep, input.SelectionRules, input.OwnFolder});
        } else if (input.Mode == TMode::List) {
            ListArchive(input.Input, Ops, input.Listing, Fs);
        } else if (input.Mode == TMode::Test) {
            TestArchive(input.Input, Ops, end.Tally, input.Label, Fs);
        } else if (input.Mode == TMode::TestZl) {
            end.Tally = {1, 0, TestZl(input.Input, Ops, Fs)};
        } else if (repack) {
            TArchiveRepacker repacker(Ops, Fs);
            const TScopeExit keepTally([&] {
                end.Tally = repacker.Tally();
                end.Notes = repacker.Notes();
            });
            repacker.Repack(input.Input, input.Folder, input.Output, input.Level, input.AddNew);
        } else if (input.Mode == TMode::PackZl) {
            const TZlPacking how{input.Zl01 ? TZlForm::Zl01 : TZlForm::Zl02, input.Level};
            end.Tally = {1, 0, PackZL(Ops, input.Input, input.Output, how, Fs)};
        } else {
            end.Tally = {1, 0, UnpackZL(Ops, input.Input, input.Folder, Fs)};
        }
    });
    end.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failure) {
        end.Error = failure->Text;
        // What the run could not name (the catalogue, the input itself) concerns its input.
        end.ErrorFile = failure->File.empty() ? input.Input : failure->File;
    }
    if (finish)
        finish(end);
    end.Stopped = (archive || list || repack) && Ops.Stopped();
    end.CloseRequested = CloseAsked;
    return end;
}

void TRunner::Stop() {
    if (Current == TRunState::Running)
        Current = TRunState::Stopping;
}

bool TRunner::RequestClose() {
    if (Current == TRunState::Idle)
        return true;
    CloseAsked = true;
    return false;
}

} // namespace dorvane
