#include "platform/Console.h"

#include <unistd.h>

namespace dorvane {

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

} // namespace dorvane
