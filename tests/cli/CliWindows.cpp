// What the command-line tests ask of Windows.
#include "tests/cli/CliHelpers.h"

#include "platform/TextWindows.h"

#include <windows.h>

namespace dorvane::test {

const std::string_view LineEnd = "\r\n";

// No name here may hold a control character: the run cannot make such a file at all.
std::string PlaceControlNamedFile(const std::string&) {
    return "Invalid filename";
}

// A symbolic link needs a right the tests may not have, and Wine makes none (it reports
// success and makes nothing): the link must be there to count.
bool MakeSymbolicLink(const std::string& target, const std::string& at) {
    const std::wstring link = Wide(at);
    const DWORD folder =
        (::GetFileAttributesW(Wide(target).c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0
            ? SYMBOLIC_LINK_FLAG_DIRECTORY
            : 0;
    if (!::CreateSymbolicLinkW(link.c_str(), Wide(target).c_str(),
                               folder | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace dorvane::test
