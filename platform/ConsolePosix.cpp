// The terminal check, its width and the arguments on a POSIX system.
#include "platform/Console.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace dorvane {

bool ReaderGone(int error) {
    return error == EPIPE;
}

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

std::size_t TerminalWidth(std::FILE* stream) {
    struct winsize size {};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

} // namespace dorvane
