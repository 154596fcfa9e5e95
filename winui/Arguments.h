// The native window program's arguments: FILE [DEST], its help and version questions.
#pragma once

#include <string>
#include <vector>

namespace dorvane::win {

// dorvane.exe [FILE [DEST]], and the two questions a program is asked on its command line.
struct TArguments {
    enum class TWhat { Window, Help, Version, Bad };
    TWhat What = TWhat::Window;
    std::vector<std::wstring> Paths; // FILE, then DEST
    std::wstring Problem;            // what is wrong, for Bad
};

TArguments ReadArguments(const std::vector<std::wstring>& arguments);

// The usage, for a box: the program has no console to print it to.
std::wstring UsageText();

} // namespace dorvane::win
