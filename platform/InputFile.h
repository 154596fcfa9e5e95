// TInputFile: the run's input file, read at explicit positions through one buffer.
#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace dorvane {

// The identity of the file at `path` (links followed), if there is one.
std::optional<TFileIdentity> IdentityOf(const std::string& path,
                                        TFileSystem& fs = RealFileSystem());

// The input file of a run, opened read-only and read at explicit positions through one buffer,
// so that records and small items cost no system call each. A read that runs on from the last
// one fills the whole buffer; a jump elsewhere fetches only what it needs, so that items whose
// data is scattered through the archive cost what items laid out in order do. Strict reads
// raise "Read beyond end of file" when the file ends early; tolerant reads return what there is.
class TInputFile {
public:
    static constexpr std::size_t BufferSize = 256 * 1024;
    // The least a jump fetches (reading less costs the system as much), and how far past the
    // buffer's end a read may start and still count as running on.
    static constexpr std::size_t PageSize = 4096;

    explicit TInputFile(const std::string& path, TFileSystem& fs = RealFileSystem());
    // A file already open; `path` names it in errors.
    TInputFile(TOpenFile file, std::string path, TFileSystem& fs);

    // Another reader of the same open file, with a position and buffer of its own, for reading
    // on another thread.
    TInputFile Another() const;

    // Positions of 2^31 or more lie outside what the formats can address: "I/O error 22".
    void Seek(std::uint32_t position);
    // Passes over bytes handled elsewhere: the next read runs on from them.
    void Skip(std::uint64_t count) { ReadEnd = Pos += count; }
    std::uint64_t Position() const { return Pos; }

    // The file's length as it is now (it is not cached: the file may change under a run).
    std::uint64_t Length() const;

    // Up to `count` (at most BufferSize) bytes from the current position, valid until the next
    // read; fewer only where the file ends.
    std::span<const std::uint8_t> Take(std::size_t count);

    void ReadStrict(void* into, std::size_t count);
    std::size_t ReadTolerant(void* into, std::size_t count);
    // Up to `count` (at most BufferSize) bytes from `at`, as Take gives them, where the buffer
    // holds them already or a read there runs on from the last one (filling the buffer ahead):
    // bytes laid out in the order they are asked for. Nothing, and no read, for a jump elsewhere.
    std::optional<std::span<const std::uint8_t>> TakeNear(std::uint64_t at, std::size_t count);
    // Up to `count` bytes from `at` straight into `into`, fewer only where the file ends; the
    // position and buffer are left alone, so that other threads may read so at once.
    std::size_t ReadAt(std::uint64_t at, void* into, std::size_t count) const;
    std::uint32_t ReadWord();
    // False, with `word` = 0, when the file ends inside the word.
    bool ReadWordTolerant(std::uint32_t& word);

    TFileIdentity Identity() const;

    // The open file, for copies the system makes without passing the bytes through here.
    TSysFile File() const { return Handle.Get(); }
    TFileSystem& Fs() const { return System; }

private:
    // Whether the buffer holds the `count` bytes from `at`.
    bool Holds(std::uint64_t at, std::size_t count) const;
    // Whether a read from `at` runs on from the last one, and so fills the whole buffer.
    bool RunsOn(std::uint64_t at) const;

    std::string Name;
    TFileSystem& System;
    TOpenFile Handle;
    std::uint64_t Pos = 0;
    std::unique_ptr<std::uint8_t[]> Buf;
    std::uint64_t BufStart = 0;
    std::size_t BufLen = 0;
    std::uint64_t ReadEnd = 0; // where the last read (or skip) ended
};

} // namespace dorvane
