// TFaultyFileSystem: the system's file system with chosen calls made to fail.
#pragma once

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace dorvane::test {

// A file system that hands every call to the system's own, except the ones a test makes fail:
// a disk that fills up, a process out of handles, a folder removed meanwhile, each in process
// and on any machine, without a mount, a limit or a second process.
class TFaultyFileSystem : public TFileSystem {
public:
    enum class TCall {
        OpenFile,
        OpenFolder,
        InfoOf,
        MakeFolder,
        OpenFolderIn,
        OpenBeneath,
        InfoAt,
        MakeFolderIn,
        CreateUnnamed,
        CreateExclusive,
        CreateRewrite,
        OpenFileIn,
        ListFolder,
        Link,
        LinkUnnamed,
        Rename,
        Remove,
        Info,
        Duplicate,
        Close,
        ReadAt,
        Write,
        WriteAt,
        CopyRange,
        Resize,
        SetPermissions,
        Reserve,
        Map,
        Unmap,
        BringIn,
        FreeSpace
    };

    // Makes every use of `call` after the first `passes` fail with `error`.
    void Fail(TCall call, int error, unsigned passes = 0) { Faults[call] = {error, passes}; }
    // Lets files take `bytes` in all, by writes, system copies and reservations; then the disk is
    // full: the write that reaches the limit comes out short, and the next fails with `error`.
    // A reservation is whole or refused with `error`.
    void FillAfter(std::uint64_t bytes, int error = ENOSPC) {
        Room = bytes;
        FullError = error;
    }
    // Makes every read that starts at `position` fail with `error`: a damaged spot of the disk,
    // met by whichever thread reads there.
    void FailReadsAt(std::uint64_t position, int error) {
        const std::lock_guard<std::recursive_mutex> guard(Lock);
        BadSpot = {position, error};
    }
    // Tells every disk to have `bytes` free, whatever it has.
    void SetFreeSpace(std::uint64_t bytes) { Free = bytes; }
    // Runs `action` once, just before the use of `call` that follows the first `passes`.
    void Before(TCall call, std::function<void()> action, unsigned passes = 0) {
        Actions[call] = {std::move(action), passes};
    }
    // How often `call` was made.
    unsigned Calls(TCall call) const {
        const std::lock_guard<std::recursive_mutex> guard(Lock);
        const auto it = Counts.find(call);
        return it == Counts.end() ? 0 : it->second;
    }

    // How many bytes reads have brought in, all files together.
    std::uint64_t BytesRead() const {
        const std::lock_guard<std::recursive_mutex> guard(Lock);
        return Read;
    }

    int OpenFile(const std::string& path, TSysFile& file) override;
    int OpenFolder(const std::string& path, TSysFile& folder) override;
    int InfoOf(const std::string& path, TEntryInfo& info) override;
    int MakeFolder(const std::string& path) override;
    int OpenFolderIn(TSysFile dir, const std::string& name, TSysFile& folder) override;
    int OpenBeneath(TSysFile dir, const std::string& relative, TSysFile& folder) override;
    int InfoAt(TSysFile dir, const std::string& name, TEntryInfo& info) override;
    int MakeFolderIn(TSysFile dir, const std::string& name) override;
    int CreateIn(TSysFile dir, const std::string& name, TCreate how, TSysFile& file) override;
    int OpenFileIn(TSysFile dir, const std::string& name, TSysFile& file) override;
    int ListFolder(TSysFile dir, std::vector<std::string>& names) override;
    int Link(TSysFile dir, const std::string& from, const std::string& to) override;
    int LinkUnnamed(TSysFile file, TSysFile dir, const std::string& name) override;
    int Rename(TSysFile dir, const std::string& from, const std::string& to) override;
    int Remove(TSysFile dir, const std::string& name) override;
    int Info(TSysFile file, TEntryInfo& info) override;
    int Duplicate(TSysFile file, TSysFile& copy) override;
    int Close(TSysFile file) override;
    int ReadAt(TSysFile file, void* into, std::size_t count, std::uint64_t at,
               std::size_t& got) override;
    int Write(TSysFile file, const void* data, std::size_t count, std::size_t& done) override;
    int WriteAt(TSysFile file, const void* data, std::size_t count, std::uint64_t at,
                std::size_t& done) override;
    int CopyRange(TSysFile from, std::uint64_t at, TSysFile to, std::size_t count,
                  std::size_t& done) override;
    int Resize(TSysFile file, std::uint64_t size) override;
    int SetPermissions(TSysFile file, std::uint32_t bits) override;
    int Reserve(TSysFile file, std::uint64_t size) override;
    int Map(TSysFile file, std::size_t size, std::uint8_t*& at) override;
    int Unmap(std::uint8_t* at, std::size_t size) override;
    int BringIn(std::uint8_t* at, std::size_t size) override;
    int FreeSpace(TSysFile dir, std::uint64_t& bytes) override;

private:
    struct TFault {
        int Error = 0;
        unsigned Passes = 0;
    };
    struct TAction {
        std::function<void()> Run;
        unsigned Passes = 0;
    };

    // Counts the call, runs its action when due; the error it is to fail with, or 0.
    int Enter(TCall call);
    // How much of `count` bytes still fits, or the full disk's error.
    int Fit(std::size_t& count) const;

    TFileSystem& Real = RealFileSystem();
    // The run writes small files on a second thread: the book-keeping is shared.
    mutable std::recursive_mutex Lock;
    std::map<TCall, TFault> Faults;
    std::map<TCall, TAction> Actions;
    std::map<TCall, unsigned> Counts;
    std::uint64_t Room = UINT64_MAX;
    std::uint64_t Read = 0;
    int FullError = ENOSPC;
    std::optional<std::uint64_t> Free;
    std::optional<std::pair<std::uint64_t, int>> BadSpot; // a position, and its reads' error
};

} // namespace dorvane::test
