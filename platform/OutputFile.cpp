#include "platform/OutputFile.h"

#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

// The in-place file being written, for RemovePartialFileNow. A fixed buffer and an atomic flag
// keep the handler free of allocation and locks.
char PartialPath[4096];
std::atomic<bool> PartialSet{false};

void MarkPartial(const std::string& path) {
    if (path.size() >= sizeof PartialPath)
        return;
    PartialSet.store(false);
    std::memcpy(PartialPath, path.c_str(), path.size() + 1);
    PartialSet.store(true);
}

[[noreturn]] void RaiseWriteError(int err, std::uint64_t written, const std::string& path) {
    // The file took some bytes and then no more: the disk (or the file size limit) is full and
    // the file's write came out short. A refusal before its first byte is the system's own error.
    if (written > 0 && (err == ENOSPC || err == EDQUOT || err == EFBIG || err == 0))
        throw RunError(ErrorText::DiskFull);
    RaiseSystemError(err, path);
}

} // namespace

TOutputFile::TOutputFile(const std::string& path) : Target(path) {
    CheckPathLength(path);
    // Most targets are new: try that first, which costs one system call.
    Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd >= 0) {
        MarkPartial(path);
        return;
    }
    if (errno != EEXIST)
        RaiseSystemError(errno, path);

    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        RaiseSystemError(errno, path);
    if (S_ISDIR(st.st_mode))
        RaiseSystemError(EISDIR, path);
    // A file nobody may write is never replaced, whoever runs the program.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
        RaiseSystemError(EACCES, path);

    std::string pattern = JoinPath(ContainingFolder(path), ".dorvane-XXXXXX");
    Fd = ::mkstemp(pattern.data());
    if (Fd < 0)
        RaiseSystemError(errno, path);
    TempPath = pattern;
    ::fcntl(Fd, F_SETFD, FD_CLOEXEC);
    if (S_ISREG(st.st_mode))
        ::fchmod(Fd, st.st_mode & 07777); // the replacement keeps the old file's permissions
}

TOutputFile::~TOutputFile() {
    if (!Committed)
        Discard();
}

void TOutputFile::Discard() noexcept {
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    if (TempPath.empty()) {
        PartialSet.store(false);
        ::unlink(Target.c_str());
    } else {
        ::unlink(TempPath.c_str());
    }
}

void TOutputFile::Write(const void* data, std::size_t count) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(Fd, at + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            RaiseWriteError(n == 0 ? 0 : errno, Size + done, Target);
        done += static_cast<std::size_t>(n);
    }
    Size += count;
}

std::uint64_t TOutputFile::CopyFrom(TInputFile& in, std::uint64_t count) {
    std::uint64_t copied = 0;
    // Large runs go kernel to kernel; small ones (and file systems that refuse that) through
    // the input's buffer, which usually already holds them.
    bool kernelCopy = count >= TInputFile::BufferSize;
    while (copied < count) {
        if (kernelCopy) {
            off_t from = static_cast<off_t>(in.Position());
            ssize_t n = ::copy_file_range(in.Handle(), &from, Fd, nullptr,
                                          static_cast<std::size_t>(count - copied), 0);
            if (n < 0 && errno == EINTR)
                continue;
            // Some file systems refuse kernel copies; a refusal for lack of room is retried
            // through plain writes too, which then fill what room there is and report it.
            if (n < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                 errno == EBADF || errno == EFBIG || errno == ENOSPC || errno == EDQUOT)) {
                kernelCopy = false;
                continue;
            }
            if (n < 0)
                RaiseWriteError(errno, Size, Target);
            if (n == 0) {
                // Either the input ended, or the output cannot grow: tell them apart.
                if (in.Position() >= in.Length())
                    break;
                RaiseWriteError(ENOSPC, Size + 1, Target);
            }
            in.Skip(static_cast<std::uint64_t>(n));
            in.DropBuffer();
            copied += static_cast<std::uint64_t>(n);
            Size += static_cast<std::uint64_t>(n);
            continue;
        }
        std::uint64_t want = count - copied;
        auto part = in.Take(want < TInputFile::BufferSize ? static_cast<std::size_t>(want)
                                                          : TInputFile::BufferSize);
        if (part.empty())
            break;
        Write(part.data(), part.size());
        copied += part.size();
    }
    return copied;
}

void TOutputFile::Commit(std::uint64_t finalSize) {
    if (finalSize > Size && ::ftruncate(Fd, static_cast<off_t>(finalSize)) != 0)
        RaiseWriteError(errno, 1, Target);
    int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0)
        RaiseSystemError(errno, Target);
    if (!TempPath.empty() && ::rename(TempPath.c_str(), Target.c_str()) != 0)
        RaiseSystemError(errno, Target);
    Committed = true;
    if (TempPath.empty())
        PartialSet.store(false);
}

void TOutputFile::RemovePartialFileNow() {
    if (PartialSet.load())
        ::unlink(PartialPath);
}

} // namespace dorvane
