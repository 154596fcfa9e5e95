#pragma once

#include "run/RunGuard.h"
#include "tests/fixtures/ArchiveBuilder.h"
#include "tests/support/FakeOps.h"
#include "tests/support/TempDir.h"

#include <optional>
#include <string>

namespace dorvane::test {

using namespace dorvane::fixtures;

// Writes `archive` into `dir`/in.pkg and unpacks it into `dir`/out with `ops`; returns the
// run's error text, if any.
std::optional<std::string> RunArchive(const TTempDir& dir, const TBytes& archive, TFakeOps& ops,
                                      const std::string& dest = "");

// The text of the error `f` raises, or "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& f) {
    return RunGuarded(f).value_or("");
}

// Runs `body` in a child process, so that limits, signals and identities stay there; returns
// what it reported, "killed by signal N", or its report followed by "[exit status N]".
std::string InChild(const std::function<std::string()>& body);

// The file's bytes as text (for short content checks).
std::string Slurp(const std::string& path);

} // namespace dorvane::test
