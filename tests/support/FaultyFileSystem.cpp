// A file system that fails the calls a test chooses, and counts them.
#include "tests/support/FaultyFileSystem.h"

#include <algorithm>

namespace dorvane::test {

// Counts each call, lets a test fail it or act just before it, and otherwise hands it to Real.
// Every method passes through Enter first, which returns the error to report or 0. Counting starts
// with the object, not with Fail: with Passes 2, uses 0 and 1 go through and the third fails. An
// action is moved out and erased before it runs, so it may use this file system or set a new
// action, and the faults are looked up after it, so it can fail the very call it precedes. Write,
// CopyRange and Reserve also draw on the shared Room.
int TFaultyFileSystem::Enter(TCall call) {
    const std::lock_guard<std::recursive_mutex> guard(Lock);
    const unsigned made = Counts[call]++;
    if (auto it = Actions.find(call); it != Actions.end() && made == it->second.Passes) {
        auto action = std::move(it->second.Run);
        Actions.erase(it);
        action();
    }
    const auto it = Faults.find(call);
    return it != Faults.end() && made >= it->second.Passes ? it->second.Error : 0;
}

// Cuts `count` down in place, so the caller must pass on the changed value: with 30 bytes of Room,
// a count of 100 becomes 30. The lock is recursive, which lets Write and CopyRange call this while
// they hold it.
int TFaultyFileSystem::Fit(std::size_t& count) const {
    const std::lock_guard<std::recursive_mutex> guard(Lock);
    // A count of zero passes even on a full disk, since it needs no room.
    if (Room == 0 && count > 0)
        return FullError;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, Room));
    return 0;
}

// Returns from the method that uses it, before Real is reached: a failed call changes nothing on
// disk and leaves the output arguments as they were. Close cannot use it, because the early return
// would skip the real close.
#define DORVANE_FAULT(call)                                                                        \
    if (const int err = Enter(TCall::call); err != 0)                                              \
    return err

int TFaultyFileSystem::OpenFile(const std::string& path, TSysFile& file) {
    DORVANE_FAULT(OpenFile);
    return Real.OpenFile(path, file);
}

int TFaultyFileSystem::OpenFolder(const std::string& path, TSysFile& folder) {
    DORVANE_FAULT(OpenFolder);
    return Real.OpenFolder(path, folder);
}

int TFaultyFileSystem::InfoOf(const std::string& path, TEntryInfo& info) {
    DORVANE_FAULT(InfoOf);
    return Real.InfoOf(path, info);
}

int TFaultyFileSystem::MakeFolder(const std::string& path) {
    DORVANE_FAULT(MakeFolder);
    return Real.MakeFolder(path);
}

int TFaultyFileSystem::OpenFolderIn(TSysFile dir, const std::string& name, TSysFile& folder) {
    DORVANE_FAULT(OpenFolderIn);
    return Real.OpenFolderIn(dir, name, folder);
}

int TFaultyFileSystem::OpenBeneath(TSysFile dir, const std::string& relative, TSysFile& folder) {
    DORVANE_FAULT(OpenBeneath);
    return Real.OpenBeneath(dir, relative, folder);
}

int TFaultyFileSystem::InfoAt(TSysFile dir, const std::string& name, TEntryInfo& info) {
    DORVANE_FAULT(InfoAt);
    return Real.InfoAt(dir, name, info);
}

int TFaultyFileSystem::MakeFolderIn(TSysFile dir, const std::string& name) {
    DORVANE_FAULT(MakeFolderIn);
    return Real.MakeFolderIn(dir, name);
}

int TFaultyFileSystem::CreateIn(TSysFile dir, const std::string& name, TCreate how,
                                TSysFile& file) {
    // One method feeds three counters, so a test can fail one way of creating a file and let the
    // others work, for example to drive the code under test to its fallback. A `how` that is
    // neither Unnamed nor Exclusive counts as CreateRewrite.
    const TCall call = how == TCreate::Unnamed     ? TCall::CreateUnnamed
                       : how == TCreate::Exclusive ? TCall::CreateExclusive
                                                   : TCall::CreateRewrite;
    if (const int err = Enter(call); err != 0)
        return err;
    return Real.CreateIn(dir, name, how, file);
}

int TFaultyFileSystem::OpenFileIn(TSysFile dir, const std::string& name, TSysFile& file) {
    DORVANE_FAULT(OpenFileIn);
    return Real.OpenFileIn(dir, name, file);
}

int TFaultyFileSystem::ListFolder(TSysFile dir, std::vector<std::string>& names) {
    DORVANE_FAULT(ListFolder);
    return Real.ListFolder(dir, names);
}

int TFaultyFileSystem::Link(TSysFile dir, const std::string& from, const std::string& to) {
    DORVANE_FAULT(Link);
    return Real.Link(dir, from, to);
}

int TFaultyFileSystem::LinkUnnamed(TSysFile file, TSysFile dir, const std::string& name) {
    DORVANE_FAULT(LinkUnnamed);
    return Real.LinkUnnamed(file, dir, name);
}

int TFaultyFileSystem::Rename(TSysFile dir, const std::string& from, const std::string& to) {
    DORVANE_FAULT(Rename);
    return Real.Rename(dir, from, to);
}

int TFaultyFileSystem::Remove(TSysFile dir, const std::string& name) {
    DORVANE_FAULT(Remove);
    return Real.Remove(dir, name);
}

int TFaultyFileSystem::Info(TSysFile file, TEntryInfo& info) {
    DORVANE_FAULT(Info);
    return Real.Info(file, info);
}

int TFaultyFileSystem::Duplicate(TSysFile file, TSysFile& copy) {
    DORVANE_FAULT(Duplicate);
    return Real.Duplicate(file, copy);
}

int TFaultyFileSystem::Close(TSysFile file) {
    // The handle is released whatever the test asks the call to report.
    const int err = Enter(TCall::Close);
    const int closed = Real.Close(file);
    // The error the test chose wins over the one from the real close, which shows only when no
    // fault is due.
    return err != 0 ? err : closed;
}

int TFaultyFileSystem::ReadAt(TSysFile file, void* into, std::size_t count, std::uint64_t at,
                              std::size_t& got) {
    DORVANE_FAULT(ReadAt);
    {
        const std::lock_guard<std::recursive_mutex> guard(Lock);
        if (BadSpot && BadSpot->first == at) {
            got = 0;
            return BadSpot->second;
        }
    }
    const int err = Real.ReadAt(file, into, count, at, got);
    const std::lock_guard<std::recursive_mutex> guard(Lock);
    Read += got;
    return err;
}

int TFaultyFileSystem::Write(TSysFile file, const void* data, std::size_t count,
                             std::size_t& done) {
    DORVANE_FAULT(Write);
    // The room is looked at and taken under one lock, so that two threads never share it.
    const std::lock_guard<std::recursive_mutex> guard(Lock);
    // With 10 bytes of Room, a write of 16 goes to Real as 10 and reports a short `done`; Room is
    // then 0 and the next write gets FullError here.
    if (const int err = Fit(count); err != 0)
        return err;
    const int err = Real.Write(file, data, count, done);
    // Charges what was really written, not what was asked. The min keeps the unsigned Room from
    // wrapping round to a huge value.
    Room -= std::min<std::uint64_t>(Room, done);
    return err;
}

// Bytes written over bytes the file holds take no more room.
int TFaultyFileSystem::WriteAt(TSysFile file, const void* data, std::size_t count, std::uint64_t at,
                               std::size_t& done) {
    DORVANE_FAULT(WriteAt);
    return Real.WriteAt(file, data, count, at, done);
}

int TFaultyFileSystem::CopyRange(TSysFile from, std::uint64_t at, TSysFile to, std::size_t count,
                                 std::size_t& done) {
    DORVANE_FAULT(CopyRange);
    // The room is looked at and taken under one lock, so that two threads never share it.
    const std::lock_guard<std::recursive_mutex> guard(Lock);
    if (const int err = Fit(count); err != 0)
        return err;
    // Charged to the same Room as Write, but not added to Read: BytesRead covers ReadAt alone.
    const int err = Real.CopyRange(from, at, to, count, done);
    Room -= std::min<std::uint64_t>(Room, done);
    return err;
}

int TFaultyFileSystem::Resize(TSysFile file, std::uint64_t size) {
    DORVANE_FAULT(Resize);
    return Real.Resize(file, size);
}

int TFaultyFileSystem::SetPermissions(TSysFile file, std::uint32_t bits) {
    DORVANE_FAULT(SetPermissions);
    return Real.SetPermissions(file, bits);
}

int TFaultyFileSystem::Reserve(TSysFile file, std::uint64_t size) {
    DORVANE_FAULT(Reserve);
    const std::lock_guard<std::recursive_mutex> guard(Lock);
    // Unlike Fit, this never shortens the request: with 30 bytes of Room, a size of 31 is refused
    // and Room stays at 30.
    if (size > Room)
        return FullError;
    const int err = Real.Reserve(file, size);
    // Charged only on success, under the same lock as the check, so no other thread can take the
    // room in between. The whole size is taken now, and a later WriteAt into the reserved bytes
    // takes no more.
    if (err == 0)
        Room -= size;
    return err;
}

int TFaultyFileSystem::Map(TSysFile file, std::size_t size, std::uint8_t*& at) {
    DORVANE_FAULT(Map);
    return Real.Map(file, size, at);
}

int TFaultyFileSystem::Unmap(std::uint8_t* at, std::size_t size) {
    DORVANE_FAULT(Unmap);
    return Real.Unmap(at, size);
}

int TFaultyFileSystem::BringIn(std::uint8_t* at, std::size_t size) {
    DORVANE_FAULT(BringIn);
    return Real.BringIn(at, size);
}

int TFaultyFileSystem::FreeSpace(TSysFile dir, std::uint64_t& bytes) {
    DORVANE_FAULT(FreeSpace);
    // The figure is independent of Room: FillAfter does not change what is reported here, and
    // SetFreeSpace does not make writes fail. A fault set on FreeSpace still comes first.
    if (Free) {
        bytes = *Free;
        return 0;
    }
    return Real.FreeSpace(dir, bytes);
}

#undef DORVANE_FAULT

} // namespace dorvane::test
