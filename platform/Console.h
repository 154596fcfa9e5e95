// The terminal and the program's arguments: whether output is a terminal, its width, UTF-8.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace dorvane {

// Whether `stream` goes to a terminal, where a self-updating status line makes sense.
bool IsTerminal(std::FILE* stream);

// How many columns the terminal `stream` goes to has; 0 when it does not tell.
std::size_t TerminalWidth(std::FILE* stream);

// Whether a write to a stream that has just failed, `error` being errno after it, found the
// reader of its pipe gone (a pipe closed early, as `| head` closes it). Asked at once: the system
// may keep its own code of the failure until the next call.
bool ReaderGone(int error);

// The program's arguments, the program's name first, in UTF-8 as the rest of the program speaks.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes a console show the UTF-8 the program writes; nothing where terminals take it already.
void UseUtf8Console();

} // namespace dorvane
