#pragma once

#include <string>
#include <vector>

namespace dorvane {

struct TCommandLine {
    enum class TAction { Pkg, Zl, Help, Version };
    TAction Action = TAction::Help;
    bool ShowAddr = false;
    bool Raw = false;
    std::string Input;
    std::string Dest;
};

// Parses the arguments after the program name; throws TUsageError on bad usage.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

struct TUsageError {
    std::string Text;
};

extern const char* const UsageText;

} // namespace dorvane
