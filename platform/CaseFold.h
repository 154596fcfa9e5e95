// Case folding for searches that ignore case: Latin and Cyrillic letters to their small forms.
#pragma once

#include <string>
#include <string_view>

namespace dorvane {

// The small letter of a capital one, every other code point as it is: ASCII and Latin-1
// letters, and Cyrillic (U+0400 to U+042F, and the paired letters of U+0460 to U+04FF).
char32_t FoldCase(char32_t c);

// FoldCase leaves every code point from here on as it is.
inline constexpr char32_t FoldedBelow = 0x500;

// Appends `text` to `out` with every code point folded, in UTF-8; a byte that starts no valid
// sequence is kept as it is, so that two texts fold alike only where they differ in case.
void AppendFolded(std::string_view text, std::string& out);

inline std::string Folded(std::string_view text) {
    std::string out;
    AppendFolded(text, out);
    return out;
}

} // namespace dorvane
