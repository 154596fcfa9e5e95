// Output files written unnamed or under a hidden name and named only when whole.
#include "platform/OutputFile.h"

#include "platform/InputFile.h"
#include "platform/Interrupts.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

namespace dorvane {

namespace {

// Writes are cut into blocks of this size, so that an abort request is seen between them.
constexpr std::size_t WriteBlock = 1u << 20;

[[noreturn]] void RaiseWriteError(int err, std::uint64_t written, const std::string& path) {
    // The file took some bytes and then no more: the disk (or the file size limit) is full and
    // the file's write came out short. A refusal before its first byte is the system's own error.
    if (written > 0 && (IsOutOfRoom(err) || err == 0))
        throw RunError(ErrorText::DiskFull);
    RaiseSystemError(err, path);
}

// A fresh hidden name for a temporary file: ".dorvane-" and twelve random hex digits.
std::string HiddenName() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".dorvane-%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return name;
}

bool IsSpecialName(const std::string& name) {
    return name.empty() || name == "." || name == "..";
}

} // namespace

TOutputFile::TOutputFile(const TOutputPlace& place)
    : Fs(&place.Folder.Fs()), Dir(place.Folder.Handle()), Name(place.Name), Target(place.Path),
      Input(place.Input), Ahead(place.Ahead) {
    Open(!place.NewFolder);
}

TOutputFile::TOutputFile(const std::string& path, TFileSystem& fs, const TFileIdentity* input,
                         bool inPlace)
    : Fs(&fs), Name(FileNamePart(path)), Target(path), Input(input), MayRewrite(inPlace) {
    CheckPathLength(path);
    if (IsSpecialName(Name))
        RaiseSystemError(EISDIR, path);
    OwnFolder.emplace(TFolder::Open(ContainingFolder(path), path, fs));
    Dir = OwnFolder->Handle();
    Open(true);
}

void TOutputFile::Raise(int err) const {
    RaiseSystemError(err, Target);
}

void TOutputFile::LookUpTarget(TEntryInfo& there) {
    const int lookup = Fs->InfoAt(Dir, Name, there);
    TargetExisted = lookup == 0;
    if (!TargetExisted && lookup != ENOENT)
        Raise(lookup);
    if (TargetExisted)
        CheckReplaceable(there);
}

void TOutputFile::Open(bool lookFirst) {
    CheckPathLength(Target);
    if (IsSpecialName(Name) || Name.find_first_of(NameSeparators) != std::string::npos)
        Raise(EISDIR);

    TEntryInfo there;
    if (lookFirst)
        LookUpTarget(there);

    TSysFile file = NoFile;
    int err = Fs->CreateIn(Dir, Name, TCreate::Unnamed, file);
    if (err == EOPNOTSUPP && Ahead)
        Raise(err); // a hidden name would show before the file's turn
    if (err == EOPNOTSUPP) {
        // The file system has no unnamed files: a hidden name beside the target instead.
        for (int tries = 0; tries < 100; ++tries) {
            TempName = HiddenName();
            err = Fs->CreateIn(Dir, TempName, TCreate::Exclusive, file);
            if (err != EEXIST)
                break;
        }
        if (err != 0)
            TempName.clear();
    }
    TEntryInfo folder;
    if (err != 0 && Fs->Info(Dir, folder) == 0 && folder.Links == 0)
        err = ENOENT; // the folder was removed meanwhile: not a matter of access
    if ((err == EACCES || err == EPERM) && !lookFirst)
        LookUpTarget(there); // whether the file there may be rewritten in place
    const bool plainFile = TargetExisted && there.Kind == TEntryInfo::TKind::File;
    if ((err == EACCES || err == EPERM) && plainFile) {
        if (Ahead || !MayRewrite)
            Raise(err); // a rewrite in place would change the file before its turn, or for good
        RewriteInPlace();
        return;
    }
    if (err != 0)
        Raise(err);
    File = TOpenFile(*Fs, file);
    // A replacement keeps the old file's permissions, but never set-user-ID, set-group-ID or
    // sticky: the content is the archive's, not the old file's.
    if (plainFile)
        Fs->SetPermissions(File.Get(), there.Permissions);
}

void TOutputFile::RewriteInPlace() {
    // The folder takes no new file, but the file itself may be written: rewrite it there. It is
    // opened without waiting (something else may have taken its name meanwhile) and must still
    // be a plain file with no other name, whose content would change with it.
    TSysFile file = NoFile;
    if (const int err = Fs->CreateIn(Dir, Name, TCreate::Rewrite, file); err != 0)
        Raise(err == ENXIO ? EACCES : err); // a pipe with no reader: not a file to rewrite either
    TOpenFile opened(*Fs, file);            // closed again if it is refused
    TEntryInfo info;
    if (const int err = Fs->Info(file, info); err != 0)
        Raise(err);
    if (info.Kind != TEntryInfo::TKind::File || info.Links != 1 || IsInput(info))
        Raise(EACCES);
    if (const int err = Fs->Resize(file, 0); err != 0)
        Raise(err);
    File = std::move(opened);
    InPlace = true;
}

bool TOutputFile::IsInput(const TEntryInfo& info) const {
    return Input != nullptr && info.Identity == *Input;
}

void TOutputFile::CheckReplaceable(const TEntryInfo& info) const {
    if (IsInput(info))
        throw RunError(ErrorText::ReplacesInput);
    if (info.Kind == TEntryInfo::TKind::Folder)
        Raise(EISDIR);
    // A device, pipe or socket is the system's or another program's, never ours to put a file
    // in place of. A link at a name the user gave for a new copy may be what they meant to write
    // through: refused as well, rather than replaced by a file.
    if (info.Kind == TEntryInfo::TKind::Pipe || info.Kind == TEntryInfo::TKind::Other ||
        (info.Kind == TEntryInfo::TKind::Link && !MayRewrite))
        throw RunError(ErrorText::NotPlainFile, Target);
    // A file nobody may write is never replaced, whoever runs the program.
    if (info.Kind == TEntryInfo::TKind::File && (info.Permissions & 0222) == 0)
        Raise(EACCES);
}

TOutputFile::~TOutputFile() {
    if (!Committed)
        Discard();
}

void TOutputFile::Discard() noexcept {
    File.Close();
    if (!TempName.empty())
        Fs->Remove(Dir, TempName);
    TempName.clear();
}

void TOutputFile::Write(const void* data, std::size_t count) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        CheckAbort();
        std::size_t n = 0;
        const int err = Fs->Write(File.Get(), at + done, std::min(count - done, WriteBlock), n);
        if (err != 0 || n == 0)
            RaiseWriteError(err, Size + done, Target);
        done += n;
    }
    Size += count;
}

void TOutputFile::WriteAt(const void* data, std::size_t count, std::uint64_t at) {
    if (at > Size || count > Size - at)
        Raise(EINVAL); // past what was written: a fault of the caller, never of the disk
    const auto* from = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        CheckAbort();
        std::size_t n = 0;
        const int err = Fs->WriteAt(File.Get(), from + done, count - done, at + done, n);
        if (err != 0 || n == 0)
            RaiseWriteError(err, Size, Target);
        done += n;
    }
}

std::uint64_t TOutputFile::AppendInSystem(const TInputFile& in, std::uint64_t at,
                                          std::uint64_t count) {
    std::uint64_t copied = 0;
    while (copied < count) {
        CheckAbort();
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, 8 * WriteBlock));
        std::size_t n = 0;
        const int err = Fs->CopyRange(in.File(), at + copied, File.Get(), want, n);
        // Some file systems decline such copies; a refusal for lack of room is retried through
        // plain writes too, which then fill what room there is and report it.
        if (err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || IsOutOfRoom(err))
            break;
        if (err != 0)
            RaiseWriteError(err, Size, Target);
        if (n == 0) {
            // Either the input ended, or the output cannot grow: tell them apart.
            if (at + copied >= in.Length())
                break;
            RaiseWriteError(ENOSPC, Size + 1, Target);
        }
        copied += n;
        Size += n;
    }
    return copied;
}

std::optional<TMappedRoom> TOutputFile::MapRoom(std::size_t size) {
    if (InPlace || !TempName.empty() || Size != 0 || size == 0)
        return std::nullopt;
    // A reservation that failed part-way may have left the file longer: it is emptied again.
    const auto unreserved = [&]() -> std::optional<TMappedRoom> {
        if (const int err = Fs->Resize(File.Get(), 0); err != 0)
            Raise(err);
        return std::nullopt;
    };
    if (Fs->Reserve(File.Get(), size) != 0)
        return unreserved();
    std::uint8_t* at = nullptr;
    if (Fs->Map(File.Get(), size, at) != 0)
        return unreserved();
    Size = size;
    return TMappedRoom(*Fs, at, size);
}

void TOutputFile::ReplaceTarget(const std::string& from) {
    // The checks made at the start are made again: the target may have changed meanwhile.
    try {
        if (TEntryInfo info; Fs->InfoAt(Dir, Name, info) == 0) { // gone meanwhile: nothing to keep
            CheckReplaceable(info);
            // The file replaced gives its permissions as it stands now: it may have come, or
            // changed, since this one was opened.
            if (info.Kind == TEntryInfo::TKind::File)
                Fs->SetPermissions(File.Get(), info.Permissions);
        }
    } catch (...) {
        Fs->Remove(Dir, from);
        throw;
    }
    if (const int err = Fs->Rename(Dir, from, Name); err != 0) {
        Fs->Remove(Dir, from);
        Raise(err);
    }
}

void TOutputFile::Commit(std::uint64_t finalSize) {
    CheckAbort();
    if (finalSize > Size)
        if (const int err = Fs->Resize(File.Get(), finalSize); err != 0)
            RaiseWriteError(err, 1, Target);

    if (!InPlace && TempName.empty()) {
        int err = TargetExisted ? EEXIST : Fs->LinkUnnamed(File.Get(), Dir, Name);
        if (err == EEXIST) {
            // Something stands at the name: link under a hidden name, then rename over it.
            std::string hidden;
            do {
                hidden = HiddenName();
                err = Fs->LinkUnnamed(File.Get(), Dir, hidden);
            } while (err == EEXIST);
            if (err != 0)
                Raise(err);
            ReplaceTarget(hidden);
        } else if (err != 0) {
            Raise(err);
        }
    } else if (!InPlace) {
        const std::string temp = std::move(TempName);
        TempName.clear();
        // A new name is taken by a link, which never replaces a file made there meanwhile;
        // file systems without links get a rename. Some refuse a link as a matter of access
        // (Windows' layer over one that has none): the rename then tells whether it is one.
        const int err = TargetExisted ? 0 : Fs->Link(Dir, temp, Name);
        if (!TargetExisted && err == 0) {
            Fs->Remove(Dir, temp);
        } else if (TargetExisted || err == EEXIST || err == EPERM || err == EACCES ||
                   err == EOPNOTSUPP || err == EMLINK || err == ENOSYS) {
            ReplaceTarget(temp);
        } else {
            Fs->Remove(Dir, temp);
            Raise(err);
        }
    }
    Committed = true;
    if (const int err = File.Close(); err != 0)
        Raise(err);
}

} // namespace dorvane
