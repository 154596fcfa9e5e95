#pragma once

#include <string>
#include <vector>

namespace dorvane::win {

// What the window asks of the file system itself, outside any run.

// The destination a run goes to until the user picks another: Kordal in the user's own
// profile folder (%USERPROFILE%\Kordal).
std::wstring DefaultDest();

// `name` below `folder`, with one backslash between them however `folder` ends.
std::wstring BelowFolder(const std::wstring& folder, const std::wstring& name);

// The path made absolute against the current folder; as given when the system cannot.
std::wstring FullPath(const std::wstring& path);

bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// The program's arguments, its own name left out.
std::vector<std::wstring> ProgramArguments();

} // namespace dorvane::win
