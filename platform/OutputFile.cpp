#include "platform/OutputFile.h"

#include "platform/InputFile.h"
#include "platform/Interrupts.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dorvane {

namespace {

// Writes are cut into blocks of this size, so that an abort request is seen between them.
constexpr std::size_t WriteBlock = 1u << 20;

[[noreturn]] void RaiseWriteError(int err, std::uint64_t written, const std::string& path) {
    // The file took some bytes and then no more: the disk (or the file size limit) is full and
    // the file's write came out short. A refusal before its first byte is the system's own error.
    if (written > 0 && (err == ENOSPC || err == EDQUOT || err == EFBIG || err == 0))
        throw RunError(ErrorText::DiskFull);
    RaiseSystemError(err, path);
}

// A fresh hidden name for a temporary file: ".dorvane-" and twelve random hex digits.
std::string HiddenName() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".dorvane-%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return name;
}

// Whether linking a file by its handle works here (it asks for a privilege); until it fails
// once, it is tried first, as it costs less than a path through /proc.
std::atomic<bool> LinkByHandle{true};

// Gives the unnamed file `fd` the name `name` in `dir`; 0, or the errno of the failure.
int LinkUnnamed(int fd, int dir, const std::string& name) {
    if (LinkByHandle.load()) {
        if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return errno;
        LinkByHandle.store(false);
    }
    char proc[48];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

bool IsSpecialName(const std::string& name) {
    return name.empty() || name == "." || name == "..";
}

} // namespace

TOutputFile::TOutputFile(const TOutputPlace& place)
    : Dir(place.Folder.Handle()), Name(place.Name), Target(place.Path), Input(place.Input) {
    Open();
}

TOutputFile::TOutputFile(const std::string& path) : Name(FileNamePart(path)), Target(path) {
    CheckPathLength(path);
    if (IsSpecialName(Name))
        RaiseSystemError(EISDIR, path);
    OwnFolder.emplace(TFolder::Open(ContainingFolder(path), path));
    Dir = OwnFolder->Handle();
    Open();
}

void TOutputFile::Open() {
    CheckPathLength(Target);
    if (IsSpecialName(Name) || Name.find('/') != std::string::npos)
        RaiseSystemError(EISDIR, Target);

    struct stat st {};
    TargetExisted = ::fstatat(Dir, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!TargetExisted && errno != ENOENT)
        RaiseSystemError(errno, Target);
    if (TargetExisted)
        CheckReplaceable();

    Fd = ::openat(Dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    int err = Fd < 0 ? errno : 0;
    if (Fd < 0 && (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)) {
        // The file system has no unnamed files: a hidden name beside the target instead.
        for (int tries = 0; tries < 100 && Fd < 0; ++tries) {
            TempName = HiddenName();
            Fd = ::openat(Dir, TempName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            err = Fd < 0 ? errno : 0;
            if (Fd < 0 && err != EEXIST)
                break;
        }
        if (Fd < 0)
            TempName.clear();
    }
    struct stat folder {};
    if (Fd < 0 && ::fstat(Dir, &folder) == 0 && folder.st_nlink == 0)
        err = ENOENT; // the folder was removed meanwhile: not a matter of access
    if (Fd < 0 && (err == EACCES || err == EPERM) && TargetExisted && S_ISREG(st.st_mode)) {
        RewriteInPlace();
        return;
    }
    if (Fd < 0)
        RaiseSystemError(err, Target);
    // A replacement keeps the old file's permissions, but never set-user-ID, set-group-ID or
    // sticky: the content is the archive's, not the old file's.
    if (TargetExisted && S_ISREG(st.st_mode))
        ::fchmod(Fd, st.st_mode & 0777);
}

void TOutputFile::RewriteInPlace() {
    // The folder takes no new file, but the file itself may be written: rewrite it there. It is
    // opened without waiting (something else may have taken its name meanwhile) and must still
    // be a plain file with no other name, whose content would change with it.
    Fd = ::openat(Dir, Name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) // a pipe with no reader answers "no such device": not a file to rewrite either
        RaiseSystemError(errno == ENXIO ? EACCES : errno, Target);
    auto fail = [this](int err) {
        ::close(std::exchange(Fd, -1)); // no destructor runs for a file never made
        RaiseSystemError(err, Target);
    };
    struct stat st {};
    if (::fstat(Fd, &st) != 0)
        fail(errno);
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || IsInput(st))
        fail(EACCES);
    if (::fcntl(Fd, F_SETFL, 0) != 0 || ::ftruncate(Fd, 0) != 0)
        fail(errno);
    InPlace = true;
}

bool TOutputFile::IsInput(const struct stat& st) const {
    return Input != nullptr && TFileIdentity{static_cast<std::uint64_t>(st.st_dev),
                                             static_cast<std::uint64_t>(st.st_ino)} == *Input;
}

void TOutputFile::CheckReplaceable() const {
    struct stat st {};
    if (::fstatat(Dir, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return; // gone meanwhile: nothing to keep
    if (IsInput(st))
        throw RunError(ErrorText::ReplacesInput);
    if (S_ISDIR(st.st_mode))
        RaiseSystemError(EISDIR, Target);
    // A file nobody may write is never replaced, whoever runs the program.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
        RaiseSystemError(EACCES, Target);
}

TOutputFile::~TOutputFile() {
    if (!Committed)
        Discard();
}

void TOutputFile::Discard() noexcept {
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    if (!TempName.empty())
        ::unlinkat(Dir, TempName.c_str(), 0);
    TempName.clear();
}

void TOutputFile::Write(const void* data, std::size_t count) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        CheckAbort();
        const std::size_t want = std::min(count - done, WriteBlock);
        ssize_t n = ::write(Fd, at + done, want);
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
            CheckAbort();
            off_t from = static_cast<off_t>(in.Position());
            const std::uint64_t want = std::min<std::uint64_t>(count - copied, 8 * WriteBlock);
            ssize_t n = ::copy_file_range(in.Handle(), &from, Fd, nullptr,
                                          static_cast<std::size_t>(want), 0);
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

void TOutputFile::ReplaceTarget(const std::string& from) {
    // The checks made at the start are made again: the target may have changed meanwhile.
    try {
        CheckReplaceable();
    } catch (...) {
        ::unlinkat(Dir, from.c_str(), 0);
        throw;
    }
    if (::renameat(Dir, from.c_str(), Dir, Name.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(Dir, from.c_str(), 0);
        RaiseSystemError(err, Target);
    }
}

void TOutputFile::Commit(std::uint64_t finalSize) {
    CheckAbort();
    if (finalSize > Size && ::ftruncate(Fd, static_cast<off_t>(finalSize)) != 0)
        RaiseWriteError(errno, 1, Target);

    if (!InPlace && TempName.empty()) {
        int err = TargetExisted ? EEXIST : LinkUnnamed(Fd, Dir, Name);
        if (err == EEXIST) {
            // Something stands at the name: link under a hidden name, then rename over it.
            std::string hidden;
            do {
                hidden = HiddenName();
                err = LinkUnnamed(Fd, Dir, hidden);
            } while (err == EEXIST);
            if (err != 0)
                RaiseSystemError(err, Target);
            ReplaceTarget(hidden);
        } else if (err != 0) {
            RaiseSystemError(err, Target);
        }
    } else if (!InPlace) {
        const std::string temp = std::move(TempName);
        TempName.clear();
        // A new name is taken by a link, which never replaces a file made there meanwhile;
        // file systems without links get a rename.
        const int err =
            TargetExisted || ::linkat(Dir, temp.c_str(), Dir, Name.c_str(), 0) == 0 ? 0 : errno;
        if (!TargetExisted && err == 0) {
            ::unlinkat(Dir, temp.c_str(), 0);
        } else if (TargetExisted || err == EEXIST || err == EPERM || err == EOPNOTSUPP ||
                   err == EMLINK || err == ENOSYS) {
            ReplaceTarget(temp);
        } else {
            ::unlinkat(Dir, temp.c_str(), 0);
            RaiseSystemError(err, Target);
        }
    }
    Committed = true;
    const int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0)
        RaiseSystemError(errno, Target);
}

} // namespace dorvane
