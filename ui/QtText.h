// The window's UTF-8 texts as the toolkit's strings.
#pragma once

#include <QString>
#include <string_view>

namespace dorvane {

// `text` (UTF-8, as the window model and its texts hold every string) as a QString.
inline QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace dorvane
