// The system's own file system behind TFileSystem on POSIX: openat and its kin.
#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace dorvane {

namespace {

constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

int Fd(TSysFile file) {
    return static_cast<int>(file);
}

// 0 and the new handle, or the call's errno.
int Opened(int fd, TSysFile& file) {
    if (fd < 0)
        return errno;
    file = fd;
    return 0;
}

int Result(int status) {
    return status == 0 ? 0 : errno;
}

// Whether the blocks taken ahead for a file are the ones its later writes use, so that a write
// through memory below the reserved length cannot find the disk full: so on file systems that
// write in place (ext2, ext3 and ext4 share one magic number) and on one held in memory. A
// copy-on-write file system (btrfs, for one) takes fresh room for such a write however much was
// taken ahead, and one that finds none kills the process with SIGBUS. Others are not relied on.
bool KeepsReservedRoom(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (info.f_type) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// A file opened for reading without waiting (a pipe with no writer would hold the run up for
// good), made to wait again for its reads: refused and closed when it is a folder or, with
// `plainOnly`, anything but a plain file.
int ReadyToRead(int fd, bool plainOnly, TSysFile& file) {
    if (fd < 0)
        return errno;
    struct stat st {};
    int err = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (err == 0 && S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (err == 0 && plainOnly && !S_ISREG(st.st_mode))
        err = EINVAL;
    if (err == 0 && ::fcntl(fd, F_SETFL, 0) != 0)
        err = errno;
    if (err != 0) {
        ::close(fd);
        return err;
    }
    file = fd;
    return 0;
}

TEntryInfo InfoFrom(const struct stat& st) {
    TEntryInfo info;
    if (S_ISREG(st.st_mode))
        info.Kind = TEntryInfo::TKind::File;
    else if (S_ISDIR(st.st_mode))
        info.Kind = TEntryInfo::TKind::Folder;
    else if (S_ISLNK(st.st_mode))
        info.Kind = TEntryInfo::TKind::Link;
    else if (S_ISFIFO(st.st_mode))
        info.Kind = TEntryInfo::TKind::Pipe;
    info.Permissions = static_cast<std::uint32_t>(st.st_mode & 0777);
    info.Links = static_cast<std::uint64_t>(st.st_nlink);
    info.Size = static_cast<std::uint64_t>(st.st_size);
    info.Held = static_cast<std::uint64_t>(st.st_blocks) * 512; // in 512-byte units everywhere
    info.Identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    info.Owner = static_cast<std::uint32_t>(st.st_uid);
    return info;
}

int Stated(int status, const struct stat& st, TEntryInfo& info) {
    if (status != 0)
        return errno;
    info = InfoFrom(st);
    return 0;
}

class TPosixFileSystem final : public TFileSystem {
public:
    int OpenFile(const std::string& path, TSysFile& file) override {
        // Without waiting: a pipe with no writer would hold the run up past any stop request.
        return ReadyToRead(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), false, file);
    }

    int OpenFolder(const std::string& path, TSysFile& folder) override {
        return Opened(::open(path.c_str(), FolderFlags), folder);
    }

    int InfoOf(const std::string& path, TEntryInfo& info) override {
        struct stat st {};
        return Stated(::stat(path.c_str(), &st), st, info);
    }

    int MakeFolder(const std::string& path) override { return Result(::mkdir(path.c_str(), 0777)); }

    int OpenFolderIn(TSysFile dir, const std::string& name, TSysFile& folder) override {
        return Opened(::openat(Fd(dir), name.c_str(), FolderFlags | O_NOFOLLOW), folder);
    }

    int OpenBeneath(TSysFile dir, const std::string& relative, TSysFile& folder) override {
        if (!KernelBeneath.load())
            return ENOSYS;
        open_how how{};
        how.flags = FolderFlags;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const long fd = ::syscall(SYS_openat2, Fd(dir), relative.c_str(), &how, sizeof how);
        if (fd >= 0) {
            folder = fd;
            return 0;
        }
        // An older kernel, or a sandbox that forbids the call: not asked again.
        if (errno == ENOSYS || errno == EPERM || errno == E2BIG) {
            KernelBeneath.store(false);
            return ENOSYS;
        }
        return errno;
    }

    int InfoAt(TSysFile dir, const std::string& name, TEntryInfo& info) override {
        struct stat st {};
        return Stated(::fstatat(Fd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW), st, info);
    }

    int MakeFolderIn(TSysFile dir, const std::string& name) override {
        return Result(::mkdirat(Fd(dir), name.c_str(), 0777));
    }

    int CreateIn(TSysFile dir, const std::string& name, TCreate how, TSysFile& file) override {
        switch (how) {
        case TCreate::Unnamed: {
            // Open for reading too, as a file mapped for writing must be.
            const int fd = ::openat(Fd(dir), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
                return EOPNOTSUPP;
            return Opened(fd, file);
        }
        case TCreate::Exclusive:
            return Opened(::openat(Fd(dir), name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666),
                          file);
        case TCreate::Rewrite: {
            // Without waiting: a pipe put at the name must not hold the run up.
            const int fd =
                ::openat(Fd(dir), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return errno;
            if (::fcntl(fd, F_SETFL, 0) != 0) {
                const int err = errno;
                ::close(fd);
                return err;
            }
            file = fd;
            return 0;
        }
        }
        return EINVAL;
    }

    int OpenFileIn(TSysFile dir, const std::string& name, TSysFile& file) override {
        // Without waiting: a pipe put at the name must not hold the run up.
        return ReadyToRead(
            ::openat(Fd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), true,
            file);
    }

    int ListFolder(TSysFile dir, std::vector<std::string>& names) override {
        // The handle only reaches the folder; reading it takes one opened for reading.
        const int fd = ::openat(Fd(dir), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        DIR* listing = ::fdopendir(fd);
        if (listing == nullptr) {
            const int err = errno;
            ::close(fd);
            return err;
        }
        names.clear();
        int err = 0;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(listing);
            if (entry == nullptr) {
                err = errno;
                break;
            }
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(listing);
        return err;
    }

    int Link(TSysFile dir, const std::string& from, const std::string& to) override {
        return Result(::linkat(Fd(dir), from.c_str(), Fd(dir), to.c_str(), 0));
    }

    int LinkUnnamed(TSysFile file, TSysFile dir, const std::string& name) override {
        // Linking by the handle itself asks for a privilege; until that fails once it is tried
        // first, as it costs less than the path through /proc.
        if (LinkByHandle.load()) {
            if (::linkat(Fd(file), "", Fd(dir), name.c_str(), AT_EMPTY_PATH) == 0)
                return 0;
            if (errno != ENOENT && errno != EPERM)
                return errno;
            LinkByHandle.store(false);
        }
        char proc[48];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", Fd(file));
        return Result(::linkat(AT_FDCWD, proc, Fd(dir), name.c_str(), AT_SYMLINK_FOLLOW));
    }

    int Rename(TSysFile dir, const std::string& from, const std::string& to) override {
        return Result(::renameat(Fd(dir), from.c_str(), Fd(dir), to.c_str()));
    }

    int Remove(TSysFile dir, const std::string& name) override {
        return Result(::unlinkat(Fd(dir), name.c_str(), 0));
    }

    int Info(TSysFile file, TEntryInfo& info) override {
        struct stat st {};
        return Stated(::fstat(Fd(file), &st), st, info);
    }

    int Duplicate(TSysFile file, TSysFile& copy) override {
        return Opened(::fcntl(Fd(file), F_DUPFD_CLOEXEC, 0), copy);
    }

    int Close(TSysFile file) override { return Result(::close(Fd(file))); }

    int ReadAt(TSysFile file, void* into, std::size_t count, std::uint64_t at,
               std::size_t& got) override {
        auto* out = static_cast<std::uint8_t*>(into);
        got = 0;
        while (got < count) {
            const ssize_t n =
                ::pread(Fd(file), out + got, count - got, static_cast<off_t>(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return 0;
    }

    int Write(TSysFile file, const void* data, std::size_t count, std::size_t& done) override {
        for (;;) {
            const ssize_t n = ::write(Fd(file), data, count);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            done = static_cast<std::size_t>(n);
            return 0;
        }
    }

    int WriteAt(TSysFile file, const void* data, std::size_t count, std::uint64_t at,
                std::size_t& done) override {
        for (;;) {
            const ssize_t n = ::pwrite(Fd(file), data, count, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            done = static_cast<std::size_t>(n);
            return 0;
        }
    }

    int CopyRange(TSysFile from, std::uint64_t at, TSysFile to, std::size_t count,
                  std::size_t& done) override {
        for (;;) {
            off_t offset = static_cast<off_t>(at);
            const ssize_t n = ::copy_file_range(Fd(from), &offset, Fd(to), nullptr, count, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno == EBADF ? EOPNOTSUPP : errno; // EBADF: a file system that cannot
            done = static_cast<std::size_t>(n);
            return 0;
        }
    }

    int Resize(TSysFile file, std::uint64_t size) override {
        return Result(::ftruncate(Fd(file), static_cast<off_t>(size)));
    }

    int SetPermissions(TSysFile file, std::uint32_t bits) override {
        return Result(::fchmod(Fd(file), static_cast<mode_t>(bits & 0777)));
    }

    int FreeSpace(TSysFile dir, std::uint64_t& bytes) override {
        struct statvfs info {};
        if (::fstatvfs(Fd(dir), &info) != 0)
            return errno;
        bytes = std::uint64_t(info.f_bavail) * info.f_frsize;
        return 0;
    }

    int Reserve(TSysFile file, std::uint64_t size) override {
        if (!KeepsReservedRoom(Fd(file)))
            return EOPNOTSUPP;
        // The system call itself: the C library's fallback writes zeros, which takes time and
        // promises nothing on copy-on-write file systems.
        for (;;) {
            if (::fallocate(Fd(file), 0, 0, static_cast<off_t>(size)) == 0)
                return 0;
            if (errno != EINTR)
                return errno == ENOSYS ? EOPNOTSUPP : errno;
        }
    }

    int Map(TSysFile file, std::size_t size, std::uint8_t*& at) override {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd(file), 0);
        if (p == MAP_FAILED)
            return errno;
        at = static_cast<std::uint8_t*>(p);
        return 0;
    }

    int Unmap(std::uint8_t* at, std::size_t size) override { return Result(::munmap(at, size)); }

    int BringIn(std::uint8_t* at, std::size_t size) override {
        return Result(::madvise(at, size, MADV_POPULATE_WRITE));
    }

private:
    std::atomic<bool> KernelBeneath{true};
    std::atomic<bool> LinkByHandle{true};
};

} // namespace

TFileSystem& RealFileSystem() {
    static TPosixFileSystem fs;
    return fs;
}

} // namespace dorvane
