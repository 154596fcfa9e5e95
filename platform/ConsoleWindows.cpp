// The console check, its width, the UTF-16 arguments and the UTF-8 console on Windows.
#include "platform/Console.h"

#include "platform/TextWindows.h"

#include <cerrno>
#include <cstdlib>
#include <io.h>
#include <memory>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

namespace dorvane {

namespace {

HANDLE ConsoleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
}

struct FreeLocal {
    void operator()(LPWSTR* p) const { ::LocalFree(p); }
};

} // namespace

bool ReaderGone(int error) {
    // The C library reports a closed pipe as it likes (EINVAL, here and there); the system's own
    // code says it plainly: the pipe is being closed, or no longer has a reader at all.
    const DWORD last = GetLastError();
    return error == EPIPE || last == ERROR_NO_DATA || last == ERROR_BROKEN_PIPE ||
           last == ERROR_PIPE_NOT_CONNECTED;
}

bool IsTerminal(std::FILE* stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(ConsoleOf(stream), &mode) != 0;
}

std::size_t TerminalWidth(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(ConsoleOf(stream), &info))
        return 0;
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // The C library's argv is in the ANSI code page and loses what it cannot hold; the
    // system's own command line is UTF-16.
    int count = 0;
    std::unique_ptr<LPWSTR, FreeLocal> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8(wide.get()[i]));
    return arguments;
}

void UseUtf8Console() {
    // The console is the user's: its code page is given back when the program ends.
    static const UINT before = ::GetConsoleOutputCP();
    if (before == 0 || before == CP_UTF8 || !::SetConsoleOutputCP(CP_UTF8))
        return;
    std::atexit([] { ::SetConsoleOutputCP(before); });
}

} // namespace dorvane
