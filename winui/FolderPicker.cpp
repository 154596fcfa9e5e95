// The shell's folder picker for the native window.
#include "winui/FolderPicker.h"

#include "winui/Handles.h"

#include <shlobj.h>

namespace dorvane::win {

std::wstring BrowseFolder(HWND owner, const std::wstring& title) {
    wchar_t name[MAX_PATH + 1] = {}; // the display name, then the path
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.pidlRoot = nullptr; // the desktop
    browse.pszDisplayName = name;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = 0;
    const TTaskMem<ITEMIDLIST> picked(SHBrowseForFolderW(&browse));
    if (!picked || !SHGetPathFromIDListW(picked.get(), name))
        return {};
    name[MAX_PATH] = L'\0';
    return name;
}

} // namespace dorvane::win
