// A failed system call's error code turned into the run's error text.
#include "platform/SystemError.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/RunError.h"

#include <cerrno>

namespace dorvane {

static bool FolderExists(const std::string& path) {
    const std::string parent = ContainingFolder(path);
    TEntryInfo info;
    return !parent.empty() && RealFileSystem().InfoOf(parent, info) == 0 &&
           info.Kind == TEntryInfo::TKind::Folder;
}

std::string SystemErrorText(int err, const std::string& path) {
    switch (err) {
    case ENOENT:
        // A missing file in an existing folder is "not found"; a missing folder is a bad path.
        return FolderExists(path) ? ErrorText::FileNotFound : ErrorText::InvalidFilename;
    case ENOTDIR:
    case ENAMETOOLONG:
        return ErrorText::InvalidFilename;
    case EMFILE:
    case ENFILE:
        return ErrorText::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ErrorText::AccessDenied;
    default:
        return "I/O error " + std::to_string(err);
    }
}

bool IsOutOfRoom(int err) {
#ifdef EDQUOT // no quotas where the system has no such error
    if (err == EDQUOT)
        return true;
#endif
    return err == ENOSPC || err == EFBIG;
}

void RaiseSystemError(int err, const std::string& path) {
    throw RunError(SystemErrorText(err, path));
}

void CheckPathLength(const std::string& path) {
    if (PathChars(path) > MaxPathChars)
        throw RunError(ErrorText::InvalidFilename);
}

} // namespace dorvane
