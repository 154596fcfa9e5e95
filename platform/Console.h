#pragma once

#include <cstdio>

namespace dorvane {

// Whether `stream` goes to a terminal, where a self-updating status line makes sense.
bool IsTerminal(std::FILE* stream);

} // namespace dorvane
