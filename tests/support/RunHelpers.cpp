#include "tests/support/RunHelpers.h"

#include "archive/PkgUnpacker.h"

#include <sys/wait.h>
#include <unistd.h>

namespace dorvane::test {

std::optional<std::string> RunArchive(const TTempDir& dir, const TBytes& archive, TFakeOps& ops,
                                      const std::string& dest) {
    const std::string input = dir / "in.pkg";
    WriteFile(input, archive);
    TPkgUnpacker unpacker(ops);
    return RunGuarded([&] { unpacker.UnpackPkg(input, dest.empty() ? dir / "out" : dest); });
}

std::string Slurp(const std::string& path) {
    auto bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string result = body();
        [[maybe_unused]] auto n = ::write(fds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        result.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return result + "[exit status " + std::to_string(WEXITSTATUS(status)) + "]";
    return result;
}

} // namespace dorvane::test
