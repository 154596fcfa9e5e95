#include "platform/RunError.h"

namespace dorvane {

void RaiseIoError(int code) {
    throw RunError("I/O error " + std::to_string(code));
}

void RaiseIncomplete(unsigned count) {
    throw RunError("Incomplete files: " + std::to_string(count));
}

std::string DisplayText(const std::string& text) {
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        return text + ".";
    return text;
}

} // namespace dorvane
