// An error as the one line standard error shows it.
#include "cli/ErrorLine.h"

#include "archive/WindowOps.h"
#include "platform/RunError.h"

namespace dorvane {

std::string ErrorLine(const std::string& text, const std::string& file) {
    std::string line = "dorvane-cli: ";
    if (!file.empty())
        line += ShownText(file) + ": "; // a name from an archive cannot forge a line
    return line + ShownText(DisplayText(text)) + "\n";
}

} // namespace dorvane
