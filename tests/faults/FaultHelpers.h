#pragma once

// What the fault tests of both systems share.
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

struct TFullDiskCase {
    const char* Name;
    fixtures::TEntry Item;
    bool Replacing;
};

inline std::vector<TFullDiskCase> FullDiskCases() {
    using namespace fixtures;
    return {
        {"new stored item", Stored("big", NoiseData(3 << 20, 1)), false},
        {"replaced stored item", Stored("big", NoiseData(3 << 20, 2)), true},
        {"replaced compressed item", Compressed("big", NoiseData(3 << 20, 3)), true},
        {"new compressed item", Compressed("big", NoiseData(3 << 20, 4)), false},
    };
}

// Checks the folder after a failed write: the old file intact, or no file at all.
inline void ExpectNothingLost(const TTempDir& dir, bool replacing, const char* name) {
    if (replacing)
        EXPECT_EQ(Slurp(dir / "out/big"), "the old content") << name;
    else
        EXPECT_FALSE(Exists(dir / "out/big")) << name;
    EXPECT_TRUE(NoTemporaries(dir / "out")) << name;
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
