// TOutputFile: an output file never seen half-written under its name.
#pragma once

#include "platform/Folder.h"
#include "platform/InputFile.h"
#include "platform/MappedRoom.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dorvane {

// Where one output file goes: the name in its folder, and its full path for the length limit,
// the log and the error texts.
struct TOutputPlace {
    const TFolder& Folder;
    std::string Name;
    std::string Path;
    const TFileIdentity* Input = nullptr; // the run's input, never to be replaced
    // The run made the folder: nothing stands at the name unless the run put it there or
    // something was written there meanwhile, which the commit finds and checks. The lookup
    // before writing is left out.
    bool NewFolder = false;
    // Written ahead of its turn (files before it are not named yet), so nothing may show: where
    // the file could only be written under a hidden name or rewritten in place, the open fails
    // instead, and the file is written at its turn.
    bool Ahead = false;
};

// One output file, never seen half-written under its name: it is written unnamed (or, where
// the file system cannot do that, under a hidden temporary name beside it) and given its name
// only by Commit, replacing what stood there. A failed or aborted file leaves nothing; a
// killed process at most a hidden temporary file. Where the folder refuses new files but the
// existing file may be written, that file is rewritten in place. Writes are strict ("Disk
// full" when the system completes one short).
class TOutputFile {
public:
    // Checks the target (length, a read-only file or a folder there) before
    // anything is written (in a new folder, when it is committed).
    explicit TOutputFile(const TOutputPlace& place);
    // The file at `path`, in the folder it names (links on the way followed); `input`, when
    // given, is never replaced. Without `inPlace`, a folder that takes no new file is an error
    // instead of a rewrite in place: a run that fails then keeps the old file as it was; and a
    // link at the name is refused, not replaced. Nothing but a plain file is ever replaced.
    explicit TOutputFile(const std::string& path, TFileSystem& fs = RealFileSystem(),
                         const TFileIdentity* input = nullptr, bool inPlace = true);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void Write(const void* data, std::size_t count);
    // Writes over bytes already written, from `at`; the length stays as it is.
    void WriteAt(const void* data, std::size_t count, std::uint64_t at);
    // How long the file is so far.
    std::uint64_t Length() const { return Size; }
    // Appends up to `count` bytes of `in` from `at` by a copy inside the system. Returns how
    // many were copied before the input ended or the system declined such a copy (0 when it
    // declines at once): the rest can still be written through memory.
    std::uint64_t AppendInSystem(const TInputFile& in, std::uint64_t at, std::uint64_t count);

    // Room for the file's first `size` bytes, to be written through memory before anything else
    // is written. The file is made that long with its disk space taken first: a write through
    // memory that found the disk full would kill the process instead of failing. Only an unnamed
    // file is mapped, since nobody else can shorten it under the mapping. Empty where the file
    // cannot be written that way: it is then as it was, to be written plainly.
    std::optional<TMappedRoom> MapRoom(std::size_t size);

    // Makes the file `finalSize` bytes long (a missing tail reads as zeros and takes no disk
    // space), puts it under its name and closes it.
    void Commit(std::uint64_t finalSize);

private:
    void Open(bool lookFirst);
    // Looks at what stands at the name and refuses what may not be replaced.
    void LookUpTarget(TEntryInfo& there);
    // Refuses to replace what stands at the name: the input, a folder, a file nobody may write.
    void CheckReplaceable(const TEntryInfo& info) const;
    void RewriteInPlace();
    bool IsInput(const TEntryInfo& info) const;
    void ReplaceTarget(const std::string& from);
    [[noreturn]] void Raise(int err) const;
    void Discard() noexcept;

    std::optional<TFolder> OwnFolder; // when made from a path alone
    TFileSystem* Fs = nullptr;
    TSysFile Dir = NoFile;
    std::string Name;
    std::string Target;
    const TFileIdentity* Input = nullptr;
    TOpenFile File;
    std::string TempName; // the hidden temporary name; empty when unnamed or in place
    bool InPlace = false;
    bool Ahead = false;
    bool MayRewrite = true;
    bool TargetExisted = false;
    std::uint64_t Size = 0;
    bool Committed = false;
};

} // namespace dorvane
