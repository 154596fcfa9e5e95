#include "platform/Folder.h"

#include "platform/Paths.h"
#include "platform/SystemError.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace dorvane {

namespace {

std::atomic<bool> KernelLookup{true};

constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// One descriptor, closed on every path out.
struct TFd {
    int Fd = -1;
    explicit TFd(int fd) : Fd(fd) {}
    TFd(TFd&& o) noexcept : Fd(std::exchange(o.Fd, -1)) {}
    TFd& operator=(TFd&& o) noexcept {
        std::swap(Fd, o.Fd);
        return *this;
    }
    ~TFd() {
        if (Fd >= 0)
            ::close(Fd);
    }
    int Release() { return std::exchange(Fd, -1); }
};

bool IsLink(int dir, const std::string& name) {
    struct stat st {};
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens one component below `dir` without following it; -1 with errno set, and `link` true
// when a symbolic link stands there.
int OpenComponent(int dir, const std::string& name, bool& link) {
    const int fd = ::openat(dir, name.c_str(), FolderFlags | O_NOFOLLOW);
    if (fd < 0) {
        const int err = errno;
        // A link opened as a folder without following fails as "not a folder" or "loop".
        link = (err == ENOTDIR || err == ELOOP) && IsLink(dir, name);
        errno = err;
    }
    return fd;
}

template <class F> void ForEachComponent(std::string_view path, F&& f) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (!f(std::string(path.substr(start, end - start))))
            return;
        start = end + 1;
    }
}

} // namespace

std::string CleanRelative(std::string_view relative) {
    std::string clean;
    ForEachComponent(relative, [&clean](const std::string& part) {
        if (part.empty() || part == ".")
            return true;
        if (!clean.empty())
            clean.push_back('/');
        clean += part;
        return true;
    });
    return clean;
}

void SetKernelLookup(bool enabled) {
    KernelLookup.store(enabled);
}

TFolder TFolder::Open(const std::string& path, const std::string& errorPath) {
    const int fd = ::open(path.c_str(), FolderFlags);
    if (fd < 0)
        RaiseSystemError(errno, errorPath.empty() ? path : errorPath);
    return TFolder(fd, path);
}

TFolder::TFolder(TFolder&& other) noexcept
    : Fd(std::exchange(other.Fd, -1)), FolderPath(std::move(other.FolderPath)) {}

TFolder& TFolder::operator=(TFolder&& other) noexcept {
    if (this != &other) {
        if (Fd >= 0)
            ::close(Fd);
        Fd = std::exchange(other.Fd, -1);
        FolderPath = std::move(other.FolderPath);
    }
    return *this;
}

TFolder::~TFolder() {
    if (Fd >= 0)
        ::close(Fd);
}

std::optional<TFolder> TFolder::OpenBelow(std::string_view relative,
                                          const std::string& errorPath) const {
    const std::string rel = CleanRelative(relative);
    if (rel.empty()) {
        const int fd = ::fcntl(Fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            RaiseSystemError(errno, errorPath);
        return TFolder(fd, FolderPath);
    }
    const std::string path = JoinPath(FolderPath, rel);

    if (KernelLookup.load()) {
        open_how how{};
        how.flags = FolderFlags;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const long fd = ::syscall(SYS_openat2, Fd, rel.c_str(), &how, sizeof how);
        if (fd >= 0)
            return TFolder(static_cast<int>(fd), path);
        if (errno == ELOOP || errno == EXDEV)
            return std::nullopt;
        // An older kernel, or a sandbox that forbids the call: walk instead from now on.
        if (errno != ENOSYS && errno != EPERM && errno != E2BIG)
            RaiseSystemError(errno, errorPath);
        KernelLookup.store(false);
    }

    TFd current(::fcntl(Fd, F_DUPFD_CLOEXEC, 0));
    if (current.Fd < 0)
        RaiseSystemError(errno, errorPath);
    bool link = false;
    int err = 0;
    ForEachComponent(rel, [&](const std::string& part) {
        TFd next(OpenComponent(current.Fd, part, link));
        if (next.Fd < 0) {
            err = errno;
            return false;
        }
        current = std::move(next);
        return true;
    });
    if (link)
        return std::nullopt;
    if (err != 0)
        RaiseSystemError(err, errorPath);
    return TFolder(current.Release(), path);
}

TFolder::TMade TFolder::MakeBelow(std::string_view relative) const {
    const std::string rel = CleanRelative(relative);
    TMade made = TMade::Ready;
    int current = Fd;
    std::optional<TFd> held;
    ForEachComponent(rel, [&](const std::string& part) {
        if (part.empty())
            return false;                       // the folder itself
        ::mkdirat(current, part.c_str(), 0777); // an existing one is checked just below
        bool link = false;
        TFd next(OpenComponent(current, part, link));
        if (next.Fd < 0) {
            made = link ? TMade::ThroughLink : TMade::Failed;
            return false;
        }
        current = next.Fd;
        held.emplace(std::move(next));
        return true;
    });
    return made;
}

} // namespace dorvane
