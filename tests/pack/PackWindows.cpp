// What the packing tests arrange on Windows.
//
// What only Windows arranges for the packing tests: an old output with the hidden or the system
// attribute, which is never replaced.
#include "platform/RunError.h"
#include "platform/TextWindows.h"
#include "tests/pack/PackHelpers.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace dorvane::test {

using namespace fixtures;

namespace {

// ASSERT_TRUE leaves only this helper, so after a failed attribute call the test is marked failed
// but the caller still runs on.
void KeptBy(const std::string& path, DWORD attribute) {
    // BadInputLeavesNoOutput compares the kept output with this same text, so the two must stay
    // equal.
    WriteFile(path, ToBytes("the old output"));
    ASSERT_TRUE(::SetFileAttributesW(Wide(path).c_str(), attribute)) << path;
}

} // namespace

std::vector<TZlRefusal> SystemZlRefusals() {
    std::vector<TZlRefusal> rows;
    // The lambda runs after this loop has ended, hence its copy of the attribute.
    for (const auto& [name, attribute] :
         {std::pair{"output is a hidden file", FILE_ATTRIBUTE_HIDDEN},
          std::pair{"output is a system file", FILE_ATTRIBUTE_SYSTEM}})
        rows.push_back({name,
                        [attribute](const TTempDir& dir) {
                            const std::string out = PlainZlInput(dir);
                            KeptBy(out, attribute);
                            return out;
                        },
                        TZlPacking{}, ErrorText::AccessDenied});
    return rows;
}

// BadInputLeavesNoOutput runs each row with and without an earlier output; KeptBy writes the file
// either way, so both runs meet an old one.
std::vector<TBadInput> SystemBadInputs() {
    std::vector<TBadInput> rows;
    for (const auto& [name, attribute] :
         {std::pair{"output is a hidden file", FILE_ATTRIBUTE_HIDDEN},
          std::pair{"output is a system file", FILE_ATTRIBUTE_SYSTEM}})
        rows.push_back({name, [attribute](const TTempDir&, TPaths& p) { KeptBy(p.Out, attribute); },
                        ErrorText::AccessDenied, [](const TPaths& p) { return p.Out; }});
    return rows;
}

// Windows takes the backslash as a separator, so the file lands in folder "back". The group comes
// first because unpacking makes no folder for a separator inside a name.
TBackslashName BackslashName() {
    return {{Group("back", {}), Stored("back\\slash.txt", TextData(100, 66))}, "back/slash.txt"};
}

} // namespace dorvane::test
