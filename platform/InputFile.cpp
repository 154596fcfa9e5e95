#include "platform/InputFile.h"

#include "platform/ByteReader.h"
#include "platform/Checked.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

TInputFile::TInputFile(const std::string& path) : Name(path) {
    CheckPathLength(path);
    Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        RaiseSystemError(errno, path);
    struct stat st {};
    if (::fstat(Fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(Fd);
        Fd = -1;
        RaiseSystemError(EISDIR, path);
    }
}

TInputFile::~TInputFile() {
    if (Fd >= 0)
        ::close(Fd);
}

void TInputFile::Seek(std::uint32_t position) {
    Pos = CheckedIoValue(position);
}

std::uint64_t TInputFile::Length() const {
    struct stat st {};
    if (::fstat(Fd, &st) != 0)
        RaiseSystemError(errno, Name);
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t TInputFile::Fill(std::uint64_t at, std::uint8_t* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = ::pread(Fd, into + got, count - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseSystemError(errno, Name);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::span<const std::uint8_t> TInputFile::Take(std::size_t count) {
    if (count > BufferSize)
        count = BufferSize;
    if (Pos < BufStart || Pos + count > BufStart + BufLen) {
        if (!Buf)
            Buf = std::make_unique_for_overwrite<std::uint8_t[]>(BufferSize);
        BufStart = Pos;
        BufLen = 0; // a failed fill leaves no stale window behind
        BufLen = Fill(Pos, Buf.get(), BufferSize);
    }
    std::size_t offset = static_cast<std::size_t>(Pos - BufStart);
    std::size_t have = BufLen > offset ? BufLen - offset : 0;
    if (have > count)
        have = count;
    Pos += have;
    return {Buf.get() + offset, have};
}

std::size_t TInputFile::ReadTolerant(void* into, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(into);
    if (count >= BufferSize) { // large reads go straight to the caller's memory
        std::size_t got = Fill(Pos, out, count);
        Pos += got;
        return got;
    }
    std::size_t got = 0;
    while (got < count) {
        auto part = Take(count - got);
        if (part.empty())
            break;
        std::memcpy(out + got, part.data(), part.size());
        got += part.size();
    }
    return got;
}

void TInputFile::ReadStrict(void* into, std::size_t count) {
    if (ReadTolerant(into, count) != count)
        throw RunError(ErrorText::ReadBeyondEof);
}

std::uint32_t TInputFile::ReadWord() {
    std::uint8_t bytes[4];
    ReadStrict(bytes, 4);
    return LoadWord(bytes);
}

bool TInputFile::ReadWordTolerant(std::uint32_t& word) {
    std::uint8_t bytes[4];
    word = 0;
    if (ReadTolerant(bytes, 4) != 4)
        return false;
    word = LoadWord(bytes);
    return true;
}

static TFileIdentity IdentityFrom(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

TFileIdentity TInputFile::Identity() const {
    struct stat st {};
    return ::fstat(Fd, &st) == 0 ? IdentityFrom(st) : TFileIdentity{};
}

std::optional<TFileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityFrom(st);
}

} // namespace dorvane
