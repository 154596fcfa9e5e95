#pragma once

#include <cstddef>
#include <cstdio>

namespace dorvane {

// Whether `stream` goes to a terminal, where a self-updating status line makes sense.
bool IsTerminal(std::FILE* stream);

// How many columns the terminal `stream` goes to has; 0 when it does not tell.
std::size_t TerminalWidth(std::FILE* stream);

} // namespace dorvane
