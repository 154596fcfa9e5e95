// The one UTF-8 decoder and encoder: a sequence's length and code point, invalid ones refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dorvane {

// The length of the UTF-8 sequence at text[at] and its code point in `c`; 0 where none starts
// there (a stray byte, a cut or overlong sequence, a surrogate, a value past the last code point).
std::size_t Utf8Sequence(std::string_view text, std::size_t at, char32_t& c);

// Appends the code point `c` to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

} // namespace dorvane
