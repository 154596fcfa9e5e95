// What the native window asks of the file system outside a run.
#pragma once

#include <string>
#include <vector>

namespace dorvane::win {

// What the window asks of the file system itself, outside any run.

// The user's own profile folder (%USERPROFILE%), where the window's default destination lies.
std::wstring ProfileFolder();

// The path made absolute against the current folder; as given when the system cannot.
std::wstring FullPath(const std::wstring& path);

bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// The program's arguments, its own name left out.
std::vector<std::wstring> ProgramArguments();

} // namespace dorvane::win
