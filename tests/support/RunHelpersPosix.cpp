// Child processes for the tests on POSIX: fork, pipes, and a watch that kills at a deadline.
#include "tests/support/RunHelpers.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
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

// The child is not taken (reaped) before the watcher has let it go, so that its id, which the
// watcher may still kill, never names another process.
TChildWatch::TChildWatch(TProcessId pid, std::chrono::seconds limit)
    : Pid(pid), Deadline(std::chrono::steady_clock::now() + limit) {
    Watch = std::thread([this] {
        std::unique_lock<std::mutex> held(Lock);
        while (!Ended) {
            if (std::chrono::steady_clock::now() >= Deadline) {
                ::kill(static_cast<pid_t>(Pid), SIGKILL);
                WasLate = true;
                return;
            }
            Changed.wait_until(held, Deadline);
        }
    });
}

TChildWatch::~TChildWatch() {
    if (!Taken) {
        Kill();
        Wait();
    }
}

void TChildWatch::Limit(std::chrono::seconds limit) {
    {
        const std::lock_guard<std::mutex> held(Lock);
        Deadline = std::chrono::steady_clock::now() + limit;
    }
    Changed.notify_one();
}

void TChildWatch::Kill() {
    const std::lock_guard<std::mutex> held(Lock);
    if (!Ended)
        ::kill(static_cast<pid_t>(Pid), SIGKILL);
}

int TChildWatch::Wait() {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(Pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    {
        const std::lock_guard<std::mutex> held(Lock);
        Ended = true;
    }
    Changed.notify_one();
    if (Watch.joinable())
        Watch.join();
    int status = 0;
    while (::waitpid(static_cast<pid_t>(Pid), &status, 0) < 0 && errno == EINTR) {
    }
    Taken = true;
    return status;
}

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
    TChildWatch watch(pid);
    std::string result;
    char buf[512];
    ssize_t n;
    // A child killed for its deadline closes the pipe too.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        result.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    const int status = watch.Wait();
    if (watch.Late())
        return result + "[did not end within " + std::to_string(ChildLimit.count()) + " s; killed]";
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return result + "[exit status " + std::to_string(WEXITSTATUS(status)) + "]";
    return result;
}

namespace {

// The texts as a spawn takes its arguments and environment: pointers into them, then a null.
std::vector<char*> NullEnded(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

// Standard output and error go to files, so that neither pipe can fill up and stall the child.
TProgramRun RunProgram(const TTempDir& dir, const std::vector<std::string>& args,
                       const std::function<void(TProcessId)>& during,
                       const std::vector<std::string>& extraEnv, std::chrono::seconds endLimit) {
    std::vector<std::string> arguments(args);
    std::vector<char*> argv = NullEnded(arguments);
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
    std::vector<char*> envp = NullEnded(env);
    bool late = false;
    std::chrono::seconds limit = ChildLimit;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        TChildWatch watch(pid);
        if (during) {
            during(pid);
            // What it waited for did not come: the child has nothing more to show.
            if (testing::Test::HasFatalFailure())
                watch.Kill();
            watch.Limit(endLimit);
            limit = endLimit;
        }
        const int status = watch.Wait();
        late = watch.Late();
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.Out = TakeFile(outPath);
    r.Err = TakeFile(errPath);
    if (late)
        ADD_FAILURE() << args.at(0) << " did not end within " << limit.count()
                      << (during ? " s of being acted on" : " s") << "; killed (status " << r.Status
                      << ").\nIts standard output:\n"
                      << r.Out << "\nIts standard error:\n"
                      << r.Err;
    return r;
}

TProgramRun RunProgramWithReaderGone(const TTempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> arguments(args);
    std::vector<char*> argv = NullEnded(arguments);
    TProgramRun r;
    int fds[2];
    if (::pipe(fds) != 0)
        return r;
    ::close(fds[0]);
    const std::string errPath = dir / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0)
        return r;
    TChildWatch watch(pid);
    const int status = watch.Wait();
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Err = TakeFile(errPath);
    if (watch.Late())
        ADD_FAILURE() << args.at(0) << " did not end; killed. Its standard error:\n" << r.Err;
    return r;
}

} // namespace dorvane::test
