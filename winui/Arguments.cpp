// The native window program's arguments: FILE [DEST], its help and version, and what is wrong.
#include "winui/Arguments.h"

#include "platform/TextWindows.h"
#include "window/WindowTexts.h"

namespace dorvane::win {

// Reads the arguments left to right and returns at the first help, version or unknown option,
// dropping paths gathered so far. Paths are counted only after the loop, so `a b c -h` gives Help,
// not Bad.
TArguments ReadArguments(const std::vector<std::wstring>& arguments) {
    TArguments read;
    bool options = true;
    for (const std::wstring& argument : arguments) {
        if (options && argument == L"--") {
            options = false; // a file whose name starts with '-' follows
            continue;
        }
        if (options &&
            (argument == L"-h" || argument == L"--help" || argument == L"-?" || argument == L"/?"))
            return {TArguments::TWhat::Help, {}, {}};
        if (options && (argument == L"-v" || argument == L"--version"))
            return {TArguments::TWhat::Version, {}, {}};
        // The size test lets a lone "-" through as a path; after "--", "-x" is one too.
        if (options && argument.size() > 1 && argument[0] == L'-')
            return {TArguments::TWhat::Bad, {}, Wide(texts::UnknownOption) + argument};
        read.Paths.push_back(argument);
    }
    // Index 2 is the first path too many: `a b c d` reports c.
    if (read.Paths.size() > 2)
        return {TArguments::TWhat::Bad, {}, Wide(texts::ExtraArgument) + read.Paths[2]};
    return read;
}

std::wstring UsageText() {
    return L"Использование: dorvane.exe [FILE [DEST]]\n\nFILE\t" + Wide(texts::FileArgument) +
           L"\nDEST\t" + Wide(texts::DestArgument);
}

} // namespace dorvane::win
