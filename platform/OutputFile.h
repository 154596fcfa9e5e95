#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dorvane {

class TInputFile;

// One output file, written so that no half-written file is ever left under its name: a new
// file is written in place and removed unless committed; an existing one is replaced through
// a temporary file beside it that is renamed over it on commit. Writes are strict ("Disk full"
// when the system completes one short).
class TOutputFile {
public:
    // Checks the path (length, a read-only or folder target) before anything is written.
    explicit TOutputFile(const std::string& path);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void Write(const void* data, std::size_t count);
    // Copies up to `count` bytes from the input's current position, advancing it; fewer only
    // where the input ends. Returns the number copied.
    std::uint64_t CopyFrom(TInputFile& in, std::uint64_t count);
    std::uint64_t Written() const { return Size; }

    // Makes the file `finalSize` bytes long (a missing tail reads as zeros and takes no disk
    // space), closes it and puts it under its name.
    void Commit(std::uint64_t finalSize);

    // For a signal handler that ends the program: removes a new file still being written.
    // Async-signal-safe.
    static void RemovePartialFileNow();

private:
    void Discard() noexcept;

    std::string Target;
    std::string TempPath; // empty when writing in place
    int Fd = -1;
    std::uint64_t Size = 0;
    bool Committed = false;
};

} // namespace dorvane
