// TFileSystem, the one seam every call into the file system goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dorvane {

// Which file a handle reaches, whatever its name: device and file number.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// An open file or folder as the system knows it; NoFile for none.
using TSysFile = std::intptr_t;
inline constexpr TSysFile NoFile = -1;

// What stands at a name or behind a handle.
struct TEntryInfo {
    enum class TKind { File, Folder, Link, Pipe, Other };
    TKind Kind = TKind::Other;
    std::uint32_t Permissions = 0; // the read, write and run bits of owner, group and others
    std::uint64_t Links = 0;       // the number of names the file has; 0 once removed
    std::uint64_t Size = 0;
    std::uint64_t Held = 0; // the disk room its data takes: less than Size where it has holes
    TFileIdentity Identity;
    // The user who owns it; 0 where the system gives no such number (Windows).
    std::uint32_t Owner = 0;
};

// How a file is made in a folder.
enum class TCreate {
    Unnamed,   // a new file with no name yet; EOPNOTSUPP where the file system has none
    Exclusive, // a new file at the name; EEXIST when anything stands there, a link included
    Rewrite,   // the file already at the name, for writing: never a link, never waited for
};

// The one seam between the program and the file system: every call that reads, writes, names
// or looks up a file goes through a TFileSystem, so that tests can put a fake in front of the
// real one and make any call fail. Calls return 0 or the system's error code (an errno value;
// other systems translate theirs) and never raise: what a failure means is decided above.
class TFileSystem {
public:
    virtual ~TFileSystem() = default;

    // By path, links followed: a file to read, or a folder to resolve names below.
    virtual int OpenFile(const std::string& path, TSysFile& file) = 0;
    virtual int OpenFolder(const std::string& path, TSysFile& folder) = 0;
    virtual int InfoOf(const std::string& path, TEntryInfo& info) = 0;
    virtual int MakeFolder(const std::string& path) = 0;

    // Below an open folder, never following a link at the name. OpenBeneath resolves a whole
    // '/'-separated path in one call, failing with ELOOP or EXDEV where a link stands in the
    // way, and with ENOSYS where the system cannot do it.
    virtual int OpenFolderIn(TSysFile dir, const std::string& name, TSysFile& folder) = 0;
    virtual int OpenBeneath(TSysFile dir, const std::string& relative, TSysFile& folder) = 0;
    virtual int InfoAt(TSysFile dir, const std::string& name, TEntryInfo& info) = 0;
    virtual int MakeFolderIn(TSysFile dir, const std::string& name) = 0;
    virtual int CreateIn(TSysFile dir, const std::string& name, TCreate how, TSysFile& file) = 0;
    // A plain file to read: ELOOP for a link at the name, EISDIR for a folder, EINVAL for
    // anything else that is not a plain file (a pipe is never waited for).
    virtual int OpenFileIn(TSysFile dir, const std::string& name, TSysFile& file) = 0;
    // The names in a folder, "." and ".." left out, in no particular order.
    virtual int ListFolder(TSysFile dir, std::vector<std::string>& names) = 0;
    virtual int Link(TSysFile dir, const std::string& from, const std::string& to) = 0;
    // Gives an unnamed file its first name.
    virtual int LinkUnnamed(TSysFile file, TSysFile dir, const std::string& name) = 0;
    virtual int Rename(TSysFile dir, const std::string& from, const std::string& to) = 0;
    virtual int Remove(TSysFile dir, const std::string& name) = 0;

    // On an open handle.
    virtual int Info(TSysFile file, TEntryInfo& info) = 0;
    virtual int Duplicate(TSysFile file, TSysFile& copy) = 0;
    virtual int Close(TSysFile file) = 0;
    // Reads until `count` bytes or the end of the file; `got` is short only at the end.
    virtual int ReadAt(TSysFile file, void* into, std::size_t count, std::uint64_t at,
                       std::size_t& got) = 0;
    // One write at the file's end: `done` may come out short, 0 when nothing more fits.
    virtual int Write(TSysFile file, const void* data, std::size_t count, std::size_t& done) = 0;
    // One write at `at`, over what the file holds there; the place the next Write goes to
    // stays where it was.
    virtual int WriteAt(TSysFile file, const void* data, std::size_t count, std::uint64_t at,
                        std::size_t& done) = 0;
    // Copies inside the system, from `at` of one file to the end of another; `done` 0 when the
    // input has ended or the output cannot grow. EXDEV, EINVAL, ENOSYS or EOPNOTSUPP where
    // the two files cannot be copied that way.
    virtual int CopyRange(TSysFile from, std::uint64_t at, TSysFile to, std::size_t count,
                          std::size_t& done) = 0;
    virtual int Resize(TSysFile file, std::uint64_t size) = 0;
    virtual int SetPermissions(TSysFile file, std::uint32_t bits) = 0;
    // Takes the disk space for the file's first `size` bytes now, the file growing to that
    // length: writes below it can then not find the disk full. EOPNOTSUPP where the file
    // system cannot promise that.
    virtual int Reserve(TSysFile file, std::uint64_t size) = 0;
    // Maps the file's first `size` bytes into memory, for reading and writing through to the
    // file; Unmap releases them.
    virtual int Map(TSysFile file, std::size_t size, std::uint8_t*& at) = 0;
    virtual int Unmap(std::uint8_t* at, std::size_t size) = 0;
    // Brings `size` bytes of a mapping from `at` (a page's start) into memory for writing now,
    // so that writes there meet no page fault; an error where the system cannot.
    virtual int BringIn(std::uint8_t* at, std::size_t size) = 0;
    // The bytes the disk holding the folder `dir` can still take for this user's files.
    virtual int FreeSpace(TSysFile dir, std::uint64_t& bytes) = 0;
};

// The system's own.
TFileSystem& RealFileSystem();

// One open handle, closed on every path out.
class TOpenFile {
public:
    TOpenFile() = default;
    TOpenFile(TFileSystem& fs, TSysFile file) : Fs(&fs), File(file) {}
    TOpenFile(TOpenFile&& other) noexcept : Fs(other.Fs), File(std::exchange(other.File, NoFile)) {}
    TOpenFile& operator=(TOpenFile&& other) noexcept {
        std::swap(Fs, other.Fs);
        std::swap(File, other.File);
        return *this;
    }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    ~TOpenFile() { Close(); }

    TSysFile Get() const { return File; }
    bool IsOpen() const { return File != NoFile; }
    // Closes now, returning the system's error: a write may only fail here.
    int Close() { return File == NoFile ? 0 : Fs->Close(std::exchange(File, NoFile)); }

private:
    TFileSystem* Fs = nullptr;
    TSysFile File = NoFile;
};

} // namespace dorvane
