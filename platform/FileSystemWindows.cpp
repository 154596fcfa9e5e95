// The system's own file system behind TFileSystem on Windows, names opened from a folder's handle.
#include "platform/FileSystem.h"

#include "platform/TextWindows.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <windows.h>
// After windows.h, which it builds on.
#include <winioctl.h>
#include <winternl.h>

namespace dorvane {

namespace {

// What the system's own calls leave undeclared for programs.
constexpr ULONG FileCreate = 0x2;         // FILE_CREATE
constexpr ULONG FileOpenOnly = 0x1;       // FILE_OPEN
constexpr ULONG DirectoryFile = 0x1;      // FILE_DIRECTORY_FILE
constexpr ULONG NonDirectoryFile = 0x40;  // FILE_NON_DIRECTORY_FILE
constexpr ULONG SynchronousIo = 0x20;     // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG ForBackupIntent = 0x4000; // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG OpenReparsePoint = 0x00200000;
constexpr int FileRenameClass = 10;  // FileRenameInformation
constexpr int FileLinkClass = 11;    // FileLinkInformation
constexpr DWORD StoppedOnLink = 681; // ERROR_STOPPED_ON_SYMLINK

// The rename and link requests share one layout: whether to replace, the folder the new name
// lies in, and the name.
struct TNewNameInfo {
    BOOLEAN ReplaceIfExists;
    HANDLE RootDirectory;
    ULONG FileNameLength;
    WCHAR FileName[1];
};

HANDLE H(TSysFile file) {
    return reinterpret_cast<HANDLE>(file);
}

TSysFile Sys(HANDLE handle) {
    return reinterpret_cast<TSysFile>(handle);
}

// A system error as the errno value the layers above decide on.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_DELETE_PENDING:
    case ERROR_CURRENT_DIRECTORY:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return EOPNOTSUPP;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
        return EINVAL;
    case ERROR_CANT_RESOLVE_FILENAME:
    case StoppedOnLink:
        return ELOOP;
    case ERROR_TOO_MANY_LINKS:
        return EMLINK;
    default:
        return EIO;
    }
}

int LastError() {
    return ErrnoOf(::GetLastError());
}

int StatusError(NTSTATUS status) {
    constexpr NTSTATUS FileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
    constexpr NTSTATUS NotADirectory = static_cast<NTSTATUS>(0xC0000103);
    if (status == FileIsADirectory)
        return EISDIR;
    if (status == NotADirectory)
        return ENOTDIR;
    return ErrnoOf(::RtlNtStatusToDosError(status));
}

// Whether programs that reach files by their paths reach this name: a path loses a name's
// trailing dots and spaces, and takes a device's name, whatever follows its first dot, for the
// device. A file made under such a name could be neither opened nor removed by them.
bool IsReachable(std::wstring_view name) {
    if (name.back() == L'.' || name.back() == L' ')
        return false;
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base.remove_suffix(1);
    std::wstring upper;
    for (const wchar_t c : base)
        upper.push_back(c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c);
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (upper == device)
            return false;
    // COM0 to COM9 and LPT0 to LPT9, the superscript digits one to three included.
    if (upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")))
        return !((upper[3] >= L'0' && upper[3] <= L'9') || upper[3] == L'\u00B9' ||
                 upper[3] == L'\u00B2' || upper[3] == L'\u00B3');
    return true;
}

// A name taken below a folder must be one name: a separator would walk further (through
// whatever links stand on the way), a ':' would open a stream of another file.
bool IsOneName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." &&
           name.find_first_of(L"\\/:") == std::wstring::npos && IsReachable(name);
}

// Opens `name` below the folder `dir` with the system's own call, which resolves it from that
// folder's handle and not from a path: a folder renamed meanwhile is still the one reached.
// Links are never followed at the name.
int OpenIn(TSysFile dir, const std::string& name, ACCESS_MASK access, ULONG share,
           ULONG disposition, ULONG options, HANDLE& handle) {
    std::wstring wide = Wide(name);
    if (!IsOneName(wide))
        return ENAMETOOLONG; // "Invalid filename"
    UNICODE_STRING object{};
    object.Buffer = wide.data();
    object.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    object.MaximumLength = object.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &object, OBJ_CASE_INSENSITIVE, H(dir), nullptr);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr,
                                           FILE_ATTRIBUTE_NORMAL, share, disposition,
                                           options | SynchronousIo | OpenReparsePoint, nullptr, 0);
    if (status < 0) {
        handle = INVALID_HANDLE_VALUE;
        return StatusError(status);
    }
    return 0;
}

// The path the system gives for what `handle` reaches, links and short names resolved; 0 or the
// error.
int FinalPath(HANDLE handle, std::wstring& path) {
    path.assign(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return LastError();
        if (length < path.size()) {
            path.resize(length);
            return 0;
        }
        path.resize(length + 1);
    }
}

constexpr ULONG ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A folder held open cannot be renamed or removed by anyone meanwhile.
constexpr ULONG ShareFolder = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ACCESS_MASK FolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// What a handle reaches, as TEntryInfo tells it.
int InfoOfHandle(HANDLE handle, TEntryInfo& info) {
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(handle, &data)) {
        if (::GetLastError() != ERROR_INVALID_FUNCTION && ::GetLastError() != ERROR_INVALID_HANDLE)
            return LastError();
        // A pipe or a console: no file information, but something to read.
        info = TEntryInfo{};
        info.Kind = ::GetFileType(handle) == FILE_TYPE_PIPE ? TEntryInfo::TKind::Pipe
                                                            : TEntryInfo::TKind::Other;
        info.Permissions = 0666;
        info.Links = 1;
        return 0;
    }
    info = TEntryInfo{};
    const DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        info.Kind = TEntryInfo::TKind::Link;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        info.Kind = TEntryInfo::TKind::Folder;
    else if (::GetFileType(handle) == FILE_TYPE_DISK)
        info.Kind = TEntryInfo::TKind::File;
    // A read-only, hidden or system file is never to be replaced: it shows as writable by nobody.
    constexpr DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    info.Permissions = (attributes & kept) != 0 ? 0444 : 0666;
    if (info.Kind == TEntryInfo::TKind::Folder)
        info.Permissions |= 0111;
    info.Links = data.nNumberOfLinks;
    FILE_STANDARD_INFO standard{};
    info.Size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.Held = info.Size;
    if (::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
        if (standard.DeletePending)
            info.Links = 0;
        info.Held = static_cast<std::uint64_t>(standard.AllocationSize.QuadPart);
    }
    info.Identity = {data.dwVolumeSerialNumber,
                     (std::uint64_t(data.nFileIndexHigh) << 32) | data.nFileIndexLow};
    return 0;
}

// Gives the file behind `file` a new name in `dir`: a link beside its old one, or a rename.
int NewName(HANDLE file, TSysFile dir, const std::string& name, int infoClass, bool replace) {
    const std::wstring wide = Wide(name);
    if (!IsOneName(wide))
        return ENAMETOOLONG;
    const std::size_t bytes = sizeof(TNewNameInfo) + wide.size() * sizeof(wchar_t);
    auto buffer = std::make_unique<std::uint8_t[]>(bytes);
    auto* request = reinterpret_cast<TNewNameInfo*>(buffer.get());
    request->ReplaceIfExists = replace ? TRUE : FALSE;
    request->RootDirectory = H(dir);
    request->FileNameLength = static_cast<ULONG>(wide.size() * sizeof(wchar_t));
    std::memcpy(request->FileName, wide.data(), wide.size() * sizeof(wchar_t));
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = ::NtSetInformationFile(file, &io, request, static_cast<ULONG>(bytes),
                                                   static_cast<FILE_INFORMATION_CLASS>(infoClass));
    return status < 0 ? StatusError(status) : 0;
}

class THandle {
public:
    explicit THandle(HANDLE h = INVALID_HANDLE_VALUE) : Handle(h) {}
    ~THandle() {
        if (Handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(Handle);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return Handle; }
    HANDLE Release() { return std::exchange(Handle, INVALID_HANDLE_VALUE); }
    HANDLE* Out() { return &Handle; }

private:
    HANDLE Handle;
};

// Hands the handle over as the caller's once what it reached passes `refuse` (0 for taken, or
// the error it is refused with).
template <class F> int HandOver(THandle& h, F&& refuse, TSysFile& out) {
    TEntryInfo info;
    if (const int err = InfoOfHandle(h.Get(), info); err != 0)
        return err;
    if (const int err = refuse(info); err != 0)
        return err;
    out = Sys(h.Release());
    return 0;
}

using TKind = TEntryInfo::TKind;

// What is opened at a name is never a link: names are resolved without following any.
int NoLink(const TEntryInfo& info) {
    return info.Kind == TKind::Link ? ELOOP : 0;
}

class TWindowsFileSystem final : public TFileSystem {
public:
    int OpenFile(const std::string& path, TSysFile& file) override {
        THandle h(::CreateFileW(Wide(path).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (h.Get() == INVALID_HANDLE_VALUE)
            return LastError();
        // A pipe or a device reads on from where it is, whatever position a read names: refused
        // as a read at a position on it is elsewhere.
        if (::GetFileType(h.Get()) != FILE_TYPE_DISK)
            return ESPIPE;
        return HandOver(
            h, [](const TEntryInfo& info) { return info.Kind == TKind::Folder ? EISDIR : 0; },
            file);
    }

    int OpenFolder(const std::string& path, TSysFile& folder) override {
        THandle h(::CreateFileW(Wide(path).c_str(), FolderAccess, ShareFolder, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (h.Get() == INVALID_HANDLE_VALUE)
            return LastError();
        return HandOver(
            h, [](const TEntryInfo& info) { return info.Kind == TKind::Folder ? 0 : ENOTDIR; },
            folder);
    }

    int InfoOf(const std::string& path, TEntryInfo& info) override {
        THandle h(::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (h.Get() == INVALID_HANDLE_VALUE)
            return LastError();
        return InfoOfHandle(h.Get(), info);
    }

    int MakeFolder(const std::string& path) override {
        return ::CreateDirectoryW(Wide(path).c_str(), nullptr) ? 0 : LastError();
    }

    int OpenFolderIn(TSysFile dir, const std::string& name, TSysFile& folder) override {
        THandle h;
        if (const int err = OpenChecked(dir, name, FolderAccess, ShareFolder, FileOpenOnly,
                                        DirectoryFile | ForBackupIntent, *h.Out());
            err != 0)
            return err;
        // A junction or link to a folder is never entered.
        return HandOver(h, NoLink, folder);
    }

    int OpenBeneath(TSysFile, const std::string&, TSysFile&) override {
        return ENOSYS; // walked one name at a time
    }

    int InfoAt(TSysFile dir, const std::string& name, TEntryInfo& info) override {
        THandle h;
        if (const int err = OpenChecked(dir, name, FILE_READ_ATTRIBUTES, ShareAll, FileOpenOnly,
                                        ForBackupIntent, *h.Out());
            err != 0)
            return err;
        return InfoOfHandle(h.Get(), info);
    }

    int MakeFolderIn(TSysFile dir, const std::string& name) override {
        THandle h;
        return OpenChecked(dir, name, FILE_LIST_DIRECTORY, ShareAll, FileCreate,
                           DirectoryFile | ForBackupIntent, *h.Out());
    }

    int CreateIn(TSysFile dir, const std::string& name, TCreate how, TSysFile& file) override {
        // Shared for deleting: the commit renames the file while it is open.
        constexpr ACCESS_MASK access = GENERIC_READ | GENERIC_WRITE | DELETE;
        THandle h;
        switch (how) {
        case TCreate::Unnamed:
            return EOPNOTSUPP; // no such files here: a hidden name is used instead
        case TCreate::Exclusive:
            if (const int err = OpenChecked(dir, name, access, ShareAll, FileCreate,
                                            NonDirectoryFile, *h.Out());
                err != 0)
                return err;
            file = Sys(h.Release());
            return 0;
        case TCreate::Rewrite:
            if (const int err = OpenChecked(dir, name, GENERIC_WRITE, ShareAll, FileOpenOnly,
                                            NonDirectoryFile, *h.Out());
                err != 0)
                return err;
            return HandOver(h, NoLink, file);
        }
        return EINVAL;
    }

    int OpenFileIn(TSysFile dir, const std::string& name, TSysFile& file) override {
        THandle h;
        if (const int err = OpenChecked(dir, name, GENERIC_READ, ShareAll, FileOpenOnly,
                                        NonDirectoryFile, *h.Out());
            err != 0)
            return err;
        return HandOver(
            h,
            [](const TEntryInfo& info) {
                return info.Kind == TKind::Link ? ELOOP : info.Kind != TKind::File ? EINVAL : 0;
            },
            file);
    }

    int ListFolder(TSysFile dir, std::vector<std::string>& names) override {
        names.clear();
        alignas(8) std::uint8_t buffer[64 * 1024];
        FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
        for (;;) {
            if (!::GetFileInformationByHandleEx(H(dir), kind, buffer, sizeof buffer)) {
                const DWORD error = ::GetLastError();
                return error == ERROR_NO_MORE_FILES ? 0 : ErrnoOf(error);
            }
            kind = FileFullDirectoryInfo;
            for (std::size_t at = 0;;) {
                const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer + at);
                const std::wstring_view name(entry->FileName,
                                             entry->FileNameLength / sizeof(wchar_t));
                if (name != L"." && name != L"..")
                    names.push_back(Utf8(name));
                if (entry->NextEntryOffset == 0)
                    break;
                at += entry->NextEntryOffset;
            }
        }
    }

    int Link(TSysFile dir, const std::string& from, const std::string& to) override {
        THandle h;
        if (const int err = OpenChecked(dir, from, FILE_READ_ATTRIBUTES, ShareAll, FileOpenOnly,
                                        NonDirectoryFile, *h.Out());
            err != 0)
            return err;
        if (const int err = CheckNewName(dir, to); err != 0)
            return err;
        // Never over something at `to`: EEXIST, as a link elsewhere gives.
        return NewName(h.Get(), dir, to, FileLinkClass, false);
    }

    int LinkUnnamed(TSysFile, TSysFile, const std::string&) override { return EOPNOTSUPP; }

    int Rename(TSysFile dir, const std::string& from, const std::string& to) override {
        THandle h;
        if (const int err = OpenChecked(dir, from, DELETE | FILE_READ_ATTRIBUTES, ShareAll,
                                        FileOpenOnly, 0, *h.Out());
            err != 0)
            return err;
        if (const int err = CheckNewName(dir, to); err != 0)
            return err;
        return NewName(h.Get(), dir, to, FileRenameClass, true);
    }

    int Remove(TSysFile dir, const std::string& name) override {
        THandle h;
        if (const int err =
                OpenChecked(dir, name, DELETE, ShareAll, FileOpenOnly, NonDirectoryFile, *h.Out());
            err != 0)
            return err;
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        return ::SetFileInformationByHandle(h.Get(), FileDispositionInfo, &disposition,
                                            sizeof disposition)
                   ? 0
                   : LastError();
    }

    int Info(TSysFile file, TEntryInfo& info) override { return InfoOfHandle(H(file), info); }

    int Duplicate(TSysFile file, TSysFile& copy) override {
        HANDLE twin = INVALID_HANDLE_VALUE;
        const HANDLE self = ::GetCurrentProcess();
        if (!::DuplicateHandle(self, H(file), self, &twin, 0, FALSE, DUPLICATE_SAME_ACCESS))
            return LastError();
        copy = Sys(twin);
        return 0;
    }

    int Close(TSysFile file) override {
        {
            // The handle's value may be given again to another folder.
            const std::lock_guard lock(FinalPathsLock);
            FinalPaths.erase(H(file));
        }
        return ::CloseHandle(H(file)) ? 0 : LastError();
    }

    int ReadAt(TSysFile file, void* into, std::size_t count, std::uint64_t at,
               std::size_t& got) override {
        auto* out = static_cast<std::uint8_t*>(into);
        got = 0;
        while (got < count) {
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 30));
            OVERLAPPED place = Place(at + got);
            DWORD n = 0;
            if (!::ReadFile(H(file), out + got, want, &n, &place)) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
                    break;
                return ErrnoOf(error);
            }
            if (n == 0)
                break;
            got += n;
        }
        return 0;
    }

    int Write(TSysFile file, const void* data, std::size_t count, std::size_t& done) override {
        // At the file's end, wherever reads left the handle's own position.
        OVERLAPPED place{};
        place.Offset = 0xFFFFFFFF;
        place.OffsetHigh = 0xFFFFFFFF;
        return WriteWith(file, data, count, place, done);
    }

    int WriteAt(TSysFile file, const void* data, std::size_t count, std::uint64_t at,
                std::size_t& done) override {
        OVERLAPPED place = Place(at);
        return WriteWith(file, data, count, place, done);
    }

    int CopyRange(TSysFile, std::uint64_t, TSysFile, std::size_t, std::size_t& done) override {
        done = 0;
        return EOPNOTSUPP;
    }

    int Resize(TSysFile file, std::uint64_t size) override {
        // A tail that grows the file holds zeros: made sparse, it takes no disk space, so that a
        // tiny damaged archive cannot fill a disk. Where the file system has no sparse files it
        // is only longer.
        LARGE_INTEGER now{};
        if (::GetFileSizeEx(H(file), &now) && static_cast<std::uint64_t>(now.QuadPart) < size) {
            DWORD ignored = 0;
            ::DeviceIoControl(H(file), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        }
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
        return ::SetFileInformationByHandle(H(file), FileEndOfFileInfo, &end, sizeof end)
                   ? 0
                   : LastError();
    }

    // A new file keeps the system's defaults; one that replaced a file nobody may write was
    // refused before.
    int SetPermissions(TSysFile, std::uint32_t) override { return 0; }

    int FreeSpace(TSysFile dir, std::uint64_t& bytes) override {
        // By the folder's own final path: the volume it lies on, whatever way led to it.
        std::wstring path;
        if (const int err = FinalPath(H(dir), path); err != 0)
            return err;
        if (path.empty() || path.back() != L'\\')
            path += L'\\';
        ULARGE_INTEGER available{};
        if (!::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr))
            return LastError();
        bytes = available.QuadPart;
        return 0;
    }

    int Reserve(TSysFile, std::uint64_t) override { return EOPNOTSUPP; }
    int Map(TSysFile, std::size_t, std::uint8_t*&) override { return EOPNOTSUPP; }
    int Unmap(std::uint8_t*, std::size_t) override { return EINVAL; }
    int BringIn(std::uint8_t*, std::size_t) override { return EOPNOTSUPP; }

private:
    // Opens `name` below `dir` (OpenIn), and makes sure that what is reached is that name itself
    // in that folder: not a folder elsewhere that a link of the system below (which the name's
    // own call does not see as one) leads to, nor a file whose short name the name is. Refused
    // as an invalid name otherwise.
    int OpenChecked(TSysFile dir, const std::string& name, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, HANDLE& handle) {
        handle = INVALID_HANDLE_VALUE;
        THandle h;
        if (const int err = OpenIn(dir, name, access, share, disposition, options, *h.Out());
            err != 0)
            return err;
        std::wstring parent, reached;
        if (const int err = FolderPath(dir, parent); err != 0)
            return err;
        if (const int err = FinalPath(h.Get(), reached); err != 0)
            return err;
        // A volume's root ends with its separator; any other folder's path with its name.
        if (parent.empty() || parent.back() != L'\\')
            parent += L'\\';
        // The folder's own path exactly as the system gave it: under Wine, folders whose names
        // differ only in case are different folders, and a link may lead to one elsewhere. The
        // name itself without regard to case, as the file system looks it up: ordinally, not by a
        // language.
        const std::wstring wide = Wide(name);
        if (reached.size() != parent.size() + wide.size() ||
            reached.compare(0, parent.size(), parent) != 0 ||
            ::CompareStringOrdinal(reached.data() + parent.size(), static_cast<int>(wide.size()),
                                   wide.data(), static_cast<int>(wide.size()), TRUE) != CSTR_EQUAL)
            return ENAMETOOLONG; // "Invalid filename"
        handle = h.Release();
        return 0;
    }

    // A new name given below `dir` must be refused where something other than that very name
    // answers to it (another entry's short name): a rename would replace that entry. Nothing
    // there is what a new name needs.
    int CheckNewName(TSysFile dir, const std::string& name) {
        THandle h;
        const int err = OpenChecked(dir, name, FILE_READ_ATTRIBUTES, ShareAll, FileOpenOnly,
                                    ForBackupIntent, *h.Out());
        return err == ENAMETOOLONG ? err : 0;
    }

    // The final path of a folder opened here, kept with its handle: a folder held open is
    // shared for neither renaming nor removing, so its path stays while it is open, and each
    // name opened below it costs one call of the system, not two.
    int FolderPath(TSysFile dir, std::wstring& path) {
        {
            const std::lock_guard lock(FinalPathsLock);
            if (const auto it = FinalPaths.find(H(dir)); it != FinalPaths.end()) {
                path = it->second;
                return 0;
            }
        }
        if (const int err = FinalPath(H(dir), path); err != 0)
            return err;
        const std::lock_guard lock(FinalPathsLock);
        FinalPaths.emplace(H(dir), path);
        return 0;
    }

    std::mutex FinalPathsLock;
    std::unordered_map<HANDLE, std::wstring> FinalPaths;

    static OVERLAPPED Place(std::uint64_t at) {
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        return place;
    }

    static int WriteWith(TSysFile file, const void* data, std::size_t count, OVERLAPPED& place,
                         std::size_t& done) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        DWORD n = 0;
        if (!::WriteFile(H(file), data, want, &n, &place))
            return LastError();
        done = n;
        return 0;
    }
};

} // namespace

TFileSystem& RealFileSystem() {
    static TWindowsFileSystem fs;
    return fs;
}

} // namespace dorvane
