// The shell's folder picker for the native window.
#pragma once

#include <windows.h>

#include <string>

namespace dorvane::win {

// Shows the system's folder picker owned by `owner`, rooted at the desktop, with `title` as its
// instruction and no button for a new folder. Returns the chosen folder's path, or empty text
// when the user cancels or picks something that is no folder on disk.
std::wstring BrowseFolder(HWND owner, const std::wstring& title);

} // namespace dorvane::win
