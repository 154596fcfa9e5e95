// RunError, the error that ends a run, and the texts of every error a run can end with.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace dorvane {

// An error that ends a run. Its text is exactly what the user is shown (before DisplayText);
// the file it concerns is named beside it where the raising code knows it.
class RunError : public std::runtime_error {
public:
    explicit RunError(const std::string& text, std::string file = {})
        : std::runtime_error(text), File(std::move(file)) {}
    // The path of the file or folder concerned, as the run named it; empty when not known here.
    const std::string& FileName() const { return File; }

private:
    std::string File;
};

// Runs `work`; a RunError it raises that names no file is raised again naming `path`.
template <class F> decltype(auto) NamingFile(const std::string& path, F&& work) {
    try {
        return work();
    } catch (const RunError& e) {
        if (!e.FileName().empty())
            throw;
        throw RunError(e.what(), path);
    }
}

namespace ErrorText {
inline constexpr const char* FileNotFound = "File not found";
inline constexpr const char* InvalidFilename = "Invalid filename";
inline constexpr const char* TooManyOpenFiles = "Too many open files";
inline constexpr const char* AccessDenied = "File access denied";
inline constexpr const char* ReadBeyondEof = "Read beyond end of file";
inline constexpr const char* DiskFull = "Disk full";
inline constexpr const char* CannotCreateDir = "Unable to create directory";
inline constexpr const char* RangeCheck = "Range check error";
inline constexpr const char* IntegerOverflow = "Integer overflow";
inline constexpr const char* OutOfMemory = "Out of memory";
inline constexpr const char* NotZl = "Not a ZL file";
inline constexpr const char* DamagedData = "Damaged compressed data";
inline constexpr const char* ReplacesInput = "Cannot replace the input file";
// An input, or something standing at an output's name, that is a device, a pipe, a socket or
// (for an output named by the user) a link: never read as a file, never written over.
inline constexpr const char* NotPlainFile = "Not a plain file";
// A folder the program names itself (an archive's own under the destination) that is a link:
// never followed, since someone else may have put it there.
inline constexpr const char* LinkAtFolder = "A link stands in the folder's place";
} // namespace ErrorText

// "Not enough free space: the files need N, F is free", the sizes as DiskSize gives them, for
// the folder the files were to go to.
[[noreturn]] void RaiseNoRoom(std::uint64_t needed, std::uint64_t free, const std::string& folder);
// A size for people: bytes below 1 KiB, else one decimal of the largest binary unit it reaches
// ("1.5 GiB").
std::string DiskSize(std::uint64_t bytes);

// "I/O error N": a failure the system reported with a code that has no text of its own.
[[noreturn]] void RaiseIoError(int code);

// The "Incomplete files: N" error that ends a run which wrote damaged or cut-short items.
[[noreturn]] void RaiseIncomplete(unsigned count);

// The text as an error box shows it: a full stop is added when the text ends in a character
// whose code is above '.', so "File not found" gains one and "Disk full." or "(x)" do not.
std::string DisplayText(const std::string& text);

} // namespace dorvane
