// Tables of archive-test cases whose rows each system gives its own.
#pragma once

// Tables of cases for the archive tests whose rows depend on the system: what it can put at an
// item's path, how it reads names, what it checks. SystemCasesPosix.cpp and
// SystemCasesWindows.cpp each give their system's rows.
#include "tests/support/RunHelpers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace dorvane::test {

struct TStandingCase {
    const char* Name;
    std::function<void(const std::string& at)> Place; // puts it at `at`
    std::function<void(const std::string& at)> Check; // it is still as placed
};

// What only the system the tests run on can place: links, attributes.
std::vector<TStandingCase> SystemStandingCases();

struct THostileCase {
    const char* Name;
    std::function<fixtures::TBytes()> Make;
    std::optional<std::string> Error;
    std::function<void(const std::string& out)> Check = [](const std::string&) {};
};

// The cases whose outcome depends on the system: names with characters one system takes as a
// separator or refuses.
std::vector<THostileCase> SystemHostileCases();

// The file at `path` is `size` bytes long and takes next to no disk.
void ExpectSparse(const std::string& path, std::uint64_t size);

// What another program puts at a file's name while the run goes: placed by `Place`, the run
// ends with `Error`, and `Check` finds what stands there.
struct TAppearsCase {
    const char* Id;
    std::function<void(const TTempDir& dir, const std::string& at)> Place;
    std::optional<std::string> Error;
    std::function<void(const std::string& at)> Check;
};

inline void PrintTo(const TAppearsCase& c, std::ostream* os) {
    *os << c.Id;
}

// What only the system can place there meanwhile: permission bits, attributes.
std::vector<TAppearsCase> SystemAppearsCases();

} // namespace dorvane::test
