// What the fault tests of both systems share.
#pragma once

#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dorvane::test {

// Unpacks `archive` into `dest`: "ok" or the run's error.
inline std::string Unpack(const std::string& archive, const std::string& dest, TFakeOps& ops) {
    return RunArchiveFile(ops, archive, dest).Error.value_or("ok");
}

// A failure of the system, arranged on a file system that fails chosen calls: the archive's
// items, the run's error, and what the destination holds afterwards.
struct TFailureCase {
    const char* Name;
    std::vector<fixtures::TEntry> Items;
    bool Replacing; // "big" stands in the destination with old content
    std::function<void(TFaultyFileSystem&, const std::string& out)> Arrange;
    std::string Error; // "" for a run that succeeds
    Lines Left;        // what the destination holds afterwards
};

// The failures whose arrangement depends on the system at hand (how a finished file is named,
// whether a folder in use can be taken away); `big` is a large item's content.
std::vector<TFailureCase> SystemFailureCases(const fixtures::TBytes& big);

// Whether the file system at `folder` writes into room reserved ahead rather than taking new
// room, so that a single file may be inflated into its mapped pages there.
bool KeepsReservedRoom(const std::string& folder);

} // namespace dorvane::test
