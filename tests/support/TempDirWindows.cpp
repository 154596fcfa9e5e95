// Temporary folders, existence and read-only files on Windows, links never entered.
#include "tests/support/TempDir.h"

#include "platform/TextWindows.h"

#include <random>
#include <stdexcept>
#include <windows.h>

namespace dorvane::test {

namespace {

// Removes `path` and all below it. A link (a junction or a symbolic link) is removed itself and
// never entered, so that nothing it leads to is touched; attributes that would refuse a removal
// are cleared first.
void RemoveTree(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::DeleteFileW(path.c_str());
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..")
                    RemoveTree(path + L"\\" + name);
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
    }
    ::RemoveDirectoryW(path.c_str());
}

} // namespace

TTempDir::TTempDir() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("no folder for temporary files");
    std::wstring base(temp, length);
    if (base.back() == L'\\')
        base.pop_back();
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        wchar_t name[32];
        ::swprintf(name, sizeof name / sizeof name[0], L"\\dorvane-test-%08x", random());
        if (::CreateDirectoryW((base + name).c_str(), nullptr)) {
            Root = Utf8(base + name);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TTempDir::~TTempDir() {
    RemoveTree(Wide(Root));
}

bool Exists(const std::string& path) {
    return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeReadOnly(const std::string& path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !::SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_READONLY))
        throw std::runtime_error("cannot make read-only: " + path);
}

} // namespace dorvane::test
