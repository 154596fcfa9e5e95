// Child processes for the tests on Windows: CreateProcess, pipes, a deadline.
#include "tests/support/RunHelpers.h"

#include "platform/TextWindows.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

namespace dorvane::test {

namespace {

// One argument as the child's command-line parser reads it back exactly: quoted when it holds
// a space, a tab or a quote, or is empty; a quote and the backslashes before one escaped.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted.push_back(c);
        backslashes = 0;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::wstring CommandLine(const std::vector<std::string>& args) {
    std::wstring line;
    for (const auto& arg : args)
        line += (line.empty() ? L"" : L" ") + Quoted(Wide(arg));
    return line;
}

class THandle {
public:
    THandle() = default;
    explicit THandle(HANDLE h) : Handle(h) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return Handle; }
    HANDLE* Out() { return &Handle; }
    void Close() {
        if (Handle != nullptr && Handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(Handle);
        Handle = nullptr;
    }

private:
    HANDLE Handle = nullptr;
};

// A pipe whose writing end the child inherits and whose reading end stays here.
bool MakePipe(THandle& read, THandle& write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreatePipe(read.Out(), write.Out(), &inherit, 0) &&
           ::SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0);
}

void Drain(HANDLE from, std::string& into) {
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(from, buf, sizeof buf, &n, nullptr) && n > 0)
        into.append(buf, n);
}

// The parent's environment with `extra` added, as the block a new process takes.
std::wstring Environment(const std::vector<std::string>& extra) {
    std::wstring block;
    for (const auto& setting : extra)
        block += Wide(setting) + L'\0';
    wchar_t* own = ::GetEnvironmentStringsW();
    for (const wchar_t* at = own; at != nullptr && *at != L'\0'; at += wcslen(at) + 1)
        block += std::wstring(at) + L'\0';
    ::FreeEnvironmentStringsW(own);
    return block + L'\0';
}

} // namespace

// Standard output and error come back through pipes, each drained by a thread of its own so
// that neither fills up and stalls the child.
TProgramRun RunProgram(const TTempDir&, const std::vector<std::string>& args,
                       const std::function<void(TProcessId)>& during,
                       const std::vector<std::string>& extraEnv, std::chrono::seconds endLimit) {
    TProgramRun r;
    std::wstring commandLine = CommandLine(args);
    THandle outRead, outWrite, errRead, errWrite;
    if (!MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite))
        return r;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    THandle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    std::wstring environment = Environment(extraEnv);
    PROCESS_INFORMATION process{};
    // The child shares this process's console, if it has one, and its process group: a Ctrl-C
    // sent to the console reaches it as one typed there would.
    if (!::CreateProcessW(Wide(args.at(0)).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                          &process))
        return r;
    THandle child(process.hProcess), thread(process.hThread);
    // Only the child holds the writing ends now: the pipes end when it does.
    outWrite.Close();
    errWrite.Close();
    std::thread outReader(Drain, outRead.Get(), std::ref(r.Out));
    std::thread errReader(Drain, errRead.Get(), std::ref(r.Err));
    const auto ms = [](std::chrono::seconds limit) {
        return static_cast<DWORD>(
            std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
    };
    std::chrono::seconds limit = ChildLimit;
    if (during) {
        during(process.dwProcessId);
        limit = endLimit;
    }
    // One whose `during` failed fatally has nothing more to show: it is ended at once.
    const bool givenUp = testing::Test::HasFatalFailure();
    const bool late = ::WaitForSingleObject(child.Get(), givenUp ? 0 : ms(limit)) == WAIT_TIMEOUT;
    if (late) {
        ::TerminateProcess(child.Get(), 1);
        ::WaitForSingleObject(child.Get(), INFINITE);
    }
    outReader.join();
    errReader.join();
    DWORD status = 0;
    if (::GetExitCodeProcess(child.Get(), &status))
        r.Status = static_cast<int>(status);
    if (late && !givenUp)
        ADD_FAILURE() << args.at(0) << " did not end within " << limit.count()
                      << (during ? " s of being acted on" : " s")
                      << "; killed.\nIts standard output:\n"
                      << r.Out << "\nIts standard error:\n"
                      << r.Err;
    return r;
}

TProgramRun RunProgramWithReaderGone(const TTempDir&, const std::vector<std::string>& args) {
    TProgramRun r;
    std::wstring commandLine = CommandLine(args);
    THandle outRead, outWrite, errRead, errWrite;
    if (!MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite))
        return r;
    outRead.Close(); // nobody reads what the child writes
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(Wide(args.at(0)).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                          nullptr, nullptr, &startup, &process))
        return r;
    THandle child(process.hProcess), thread(process.hThread);
    outWrite.Close();
    errWrite.Close();
    std::thread errReader(Drain, errRead.Get(), std::ref(r.Err));
    const DWORD limit = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(ChildLimit).count());
    if (::WaitForSingleObject(child.Get(), limit) == WAIT_TIMEOUT) {
        ::TerminateProcess(child.Get(), 1);
        ADD_FAILURE() << args.at(0) << " did not end; killed";
    }
    errReader.join();
    DWORD code = 0;
    ::GetExitCodeProcess(child.Get(), &code);
    r.Status = static_cast<int>(code);
    return r;
}

} // namespace dorvane::test
