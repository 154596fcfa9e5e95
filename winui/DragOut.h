// Rows dragged out of the native window: the temporary folders they are unpacked into, and the
// drag of those files onto another program.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace dorvane::win {

// Folders with random names below the system's temporary folder, each removed with what it
// holds when this goes (with the window).
class TTempFolders {
public:
    TTempFolders() = default;
    ~TTempFolders();
    TTempFolders(const TTempFolders&) = delete;
    TTempFolders& operator=(const TTempFolders&) = delete;

    // A new empty folder: its full path, or empty text when none could be made.
    std::wstring Make();
    const std::vector<std::wstring>& Made() const { return Folders; }

private:
    std::vector<std::wstring> Folders;
};

// CF_HDROP's memory for `paths`: a DROPFILES header and the wide paths, each ended by a NUL, the
// list by another. Null when the memory cannot be had; the caller owns it.
HGLOBAL MakeDropList(const std::vector<std::wstring>& paths);

// The paths a CF_HDROP's memory names, as the system reads them: a drop's, or MakeDropList's.
std::vector<std::wstring> DropListPaths(HDROP list);

// Drags `paths` as files, copied, until the user lets go; the effect the target chose
// (DROPEFFECT_NONE when none took them). The mouse button must be down (LVN_BEGINDRAG).
DWORD DragFiles(const std::vector<std::wstring>& paths);

} // namespace dorvane::win
