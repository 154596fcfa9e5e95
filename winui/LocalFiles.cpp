// What the native window asks of the file system outside a run: profile, paths, arguments.
#include "winui/LocalFiles.h"

#include "winui/Handles.h"

#include <shlobj.h>

namespace dorvane::win {

// Small questions to the system about the profile folder, paths and the command line, each
// answered by value with nothing kept between calls.
std::wstring ProfileFolder() {
    std::wstring profile(32768, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(L"USERPROFILE", profile.data(), static_cast<DWORD>(profile.size()));
    // On success the length leaves out the NUL; a value as large as the buffer or larger would
    // mean that the text did not fit.
    if (length > 0 && length < profile.size()) {
        profile.resize(length);
    } else {
        // No such variable (a service's environment): ask the shell for the profile folder.
        PWSTR known = nullptr;
        const HRESULT found = SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &known);
        // Takes the memory before the result is looked at, so it is freed on either branch, after
        // the text has been copied.
        const TTaskMem<wchar_t> release(known);
        profile = SUCCEEDED(found) && known != nullptr ? known : L"C:\\";
    }
    return profile;
}

std::wstring FullPath(const std::wstring& path) {
    if (path.empty())
        return path;
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    while (size > 0) {
        std::wstring full(size, L'\0');
        const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        // A size asked for counts the NUL, a length written does not: "C:\a" gives 5, then 4. So a
        // smaller number means that the path fitted, and otherwise it is the new size to try.
        if (length < size) {
            full.resize(length);
            return full;
        }
        size = length; // the current folder changed meanwhile
    }
    return path;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// When the command line cannot be split the list is null and the result is empty.
std::vector<std::wstring> ProgramArguments() {
    int count = 0;
    const TLocalMem<LPWSTR> list(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::wstring> arguments;
    for (int i = 1; list && i < count; ++i)
        arguments.emplace_back(list.get()[i]);
    return arguments;
}

} // namespace dorvane::win
