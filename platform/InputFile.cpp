// The run's input file, read at explicit positions through one buffer.
#include "platform/InputFile.h"

#include "platform/ByteReader.h"
#include "platform/Checked.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace dorvane {

TInputFile::TInputFile(const std::string& path, TFileSystem& fs) : Name(path), System(fs) {
    CheckPathLength(path);
    TSysFile file = NoFile;
    const int err = fs.OpenFile(path, file);
    // Something that only reads on from where it is (a pipe, a device) cannot be read at the
    // places a format names, and may never end: it is refused before anything is done with it.
    // A socket cannot be opened at all.
    if (err == ESPIPE || err == ENXIO)
        throw RunError(ErrorText::NotPlainFile, path);
    if (err != 0)
        RaiseSystemError(err, path);
    Handle = TOpenFile(fs, file);
    TEntryInfo info;
    if (const int infoErr = fs.Info(file, info); infoErr != 0)
        RaiseSystemError(infoErr, path);
    if (info.Kind != TEntryInfo::TKind::File)
        throw RunError(ErrorText::NotPlainFile, path);
}

TInputFile::TInputFile(TOpenFile file, std::string path, TFileSystem& fs)
    : Name(std::move(path)), System(fs), Handle(std::move(file)) {}

TInputFile TInputFile::Another() const {
    TSysFile copy = NoFile;
    if (const int err = System.Duplicate(Handle.Get(), copy); err != 0)
        RaiseSystemError(err, Name);
    return TInputFile(TOpenFile(System, copy), Name, System);
}

void TInputFile::Seek(std::uint32_t position) {
    Pos = CheckedIoValue(position);
}

std::uint64_t TInputFile::Length() const {
    TEntryInfo info;
    if (const int err = System.Info(Handle.Get(), info); err != 0)
        RaiseSystemError(err, Name);
    return info.Size;
}

std::size_t TInputFile::ReadAt(std::uint64_t at, void* into, std::size_t count) const {
    std::size_t got = 0;
    if (const int err = System.ReadAt(Handle.Get(), into, count, at, got); err != 0)
        RaiseSystemError(err, Name);
    return got;
}

bool TInputFile::Holds(std::uint64_t at, std::size_t count) const {
    return at >= BufStart && at + count <= BufStart + BufLen;
}

bool TInputFile::RunsOn(std::uint64_t at) const {
    // Only a read that starts where the last one ended (or a little past it) runs on: one that
    // lands elsewhere in the buffer, or just past it, is a jump like any other.
    return at >= ReadEnd && at <= ReadEnd + PageSize;
}

std::optional<std::span<const std::uint8_t>> TInputFile::TakeNear(std::uint64_t at,
                                                                  std::size_t count) {
    if (!Holds(at, std::min(count, BufferSize)) && !RunsOn(at))
        return std::nullopt;
    Pos = at;
    return Take(count);
}

std::span<const std::uint8_t> TInputFile::Take(std::size_t count) {
    if (count > BufferSize)
        count = BufferSize;
    if (!Holds(Pos, count)) {
        if (!Buf)
            Buf = std::make_unique_for_overwrite<std::uint8_t[]>(BufferSize);
        const std::size_t want = RunsOn(Pos) ? BufferSize : std::max(count, PageSize);
        BufStart = Pos;
        BufLen = 0; // a failed fill leaves no stale window behind
        BufLen = ReadAt(Pos, Buf.get(), want);
    }
    std::size_t offset = static_cast<std::size_t>(Pos - BufStart);
    std::size_t have = BufLen > offset ? BufLen - offset : 0;
    if (have > count)
        have = count;
    ReadEnd = Pos += have;
    return {Buf.get() + offset, have};
}

std::size_t TInputFile::ReadTolerant(void* into, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(into);
    if (count >= BufferSize) { // large reads go straight to the caller's memory
        std::size_t got = ReadAt(Pos, out, count);
        ReadEnd = Pos += got;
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

TFileIdentity TInputFile::Identity() const {
    TEntryInfo info;
    return System.Info(Handle.Get(), info) == 0 ? info.Identity : TFileIdentity{};
}

std::optional<TFileIdentity> IdentityOf(const std::string& path, TFileSystem& fs) {
    TEntryInfo info;
    if (fs.InfoOf(path, info) != 0)
        return std::nullopt;
    return info.Identity;
}

} // namespace dorvane
