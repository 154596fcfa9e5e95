// What the fault tests ask of Windows.
#include "tests/faults/FaultHelpers.h"

#include "platform/TextWindows.h"

#include <cerrno>
#include <windows.h>

namespace dorvane::test {

std::vector<TFailureCase> SystemFailureCases(const fixtures::TBytes& big) {
    using namespace fixtures;
    using TCall = TFaultyFileSystem::TCall;
    return {
        // A finished file is named by a link, or a rename over the old one.
        {"the finished file cannot be named",
         {Stored("big", big)},
         false,
         [](auto& fs, auto&) {
             fs.Fail(TCall::Link, EIO);
             fs.Fail(TCall::Rename, EIO);
         },
         "I/O error 5",
         {}},
        {"the finished file cannot replace the old one",
         {Stored("big", big)},
         true,
         [](auto& fs, auto&) { fs.Fail(TCall::Rename, EIO); },
         "I/O error 5",
         {"big"}},
        // The run holds its folders open so that nobody can take them away meanwhile: moving
        // the destination aside fails, and the run goes on in it.
        {"the destination cannot be moved away during the run",
         {Stored("a", "1"), Stored("b", "2")},
         false,
         [](auto& fs, const std::string& out) {
             fs.Before(
                 TCall::CreateUnnamed,
                 [out] { ::MoveFileW(Wide(out).c_str(), Wide(out + ".moved").c_str()); }, 1);
         },
         "",
         {"a", "b"}},
    };
}

// No file is written through mapped memory here.
bool KeepsReservedRoom(const std::string&) {
    return false;
}

} // namespace dorvane::test
