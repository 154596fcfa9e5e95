#include "tests/support/RunHelpers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dorvane::test {

namespace {

std::string Drain(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    return text;
}

// The content of the file at `path`, which is then removed.
std::string TakeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::string text = Drain(fd);
    ::close(fd);
    ::unlink(path.c_str());
    return text;
}

} // namespace

std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "fork failed";
    }
    if (pid == 0) {
        // The child never returns into the test program, whatever the body does.
        ::close(fds[0]);
        std::string result;
        try {
            result = body();
        } catch (...) {
            result = "the body threw";
        }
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

// Standard output and error go to files, so that neither pipe can fill up and stall the child.
TProgramRun RunProgram(const TTempDir& dir, const std::vector<std::string>& args,
                       const std::function<void(TProcessId)>& during,
                       const std::vector<std::string>& extraEnv) {
    std::vector<std::string> arguments(args);
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = dir / ".stdout", errPath = dir / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    TProgramRun r;
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        if (during)
            during(pid);
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.Out = TakeFile(outPath);
    r.Err = TakeFile(errPath);
    return r;
}

} // namespace dorvane::test
