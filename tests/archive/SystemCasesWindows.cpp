// The Windows rows of the archive tests' tables.
//
// The rows only Windows gives: files with the hidden or the system attribute, which are never
// replaced either; names in which '\' separates like '/', and which hold no control character.
#include "tests/archive/SystemCases.h"

#include "platform/TextWindows.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace dorvane::test {

using namespace fixtures;

namespace {

// Builds one row whose two halves share `attribute`, captured by value because the functions are
// called after this one has returned. `name` is kept as a bare pointer, so it must outlive the
// row, as a string literal does.
TStandingCase WithAttribute(const char* name, DWORD attribute) {
    return {name,
            [attribute](const std::string& at) {
                WriteFile(at, ToBytes("old"));
                // This call sets the whole attribute set, not one bit more, and needs the file to
                // exist already.
                ASSERT_TRUE(::SetFileAttributesW(Wide(at).c_str(), attribute)) << at;
            },
            [attribute](const std::string& at) {
                EXPECT_EQ(Slurp(at), "old");
                // For a missing file the call returns INVALID_FILE_ATTRIBUTES, which has every bit
                // set and would pass this test, so the content check before it is needed too.
                EXPECT_NE(::GetFileAttributesW(Wide(at).c_str()) & attribute, 0u) << at;
            }};
}

// The file appears with the attribute while the run goes: it is kept, and the run ends.
TAppearsCase AppearingWith(const char* id, DWORD attribute) {
    const TStandingCase standing = WithAttribute(id, attribute);
    // The lambda holds its own copy of `standing`, since the local is gone by the time the run
    // calls it.
    return {id, [standing](const TTempDir&, const std::string& at) { standing.Place(at); },
            "File access denied", standing.Check};
}

} // namespace

std::vector<TStandingCase> SystemStandingCases() {
    return {WithAttribute("a hidden file", FILE_ATTRIBUTE_HIDDEN),
            WithAttribute("a system file", FILE_ATTRIBUTE_SYSTEM)};
}

std::vector<THostileCase> SystemHostileCases() {
    return {
        {"name with a backslash into a missing folder",
         [] { return BuildArchive(Group("", {Stored("x\\y.txt", "1")})).Bytes; },
         "Invalid filename", [](const std::string& out) { EXPECT_TRUE(ListDir(out).empty()); }},
        {"name with a backslash into an existing folder",
         [] {
             // The group comes before the file because the walk goes in order: "x" has to be a
             // folder by the time "x\y.txt" is opened. Without it the outcome is the error of the
             // row above.
             return BuildArchive(Group("", {Group("x", {}), Stored("x\\y.txt", "1")})).Bytes;
         },
         std::nullopt, [](const std::string& out) { EXPECT_EQ(Slurp(out + "\\x\\y.txt"), "1"); }},
        {"absolute-looking name with a backslash stays inside",
         [] {
             // The stored name is \x\y, and its leading separator does not restart the path at the
             // drive's root: the file lands in the "x" made just before, below `out`.
             return BuildArchive(Group("", {Group("x", {}), Stored("\\x\\y", "1")})).Bytes;
         },
         std::nullopt, [](const std::string& out) { EXPECT_EQ(Slurp(out + "\\x\\y"), "1"); }},
        {"control characters",
         [] { return BuildArchive(Group("", {Stored("\x01\x1b[31mred\x7f", "1")})).Bytes; },
         "Invalid filename", [](const std::string& out) { EXPECT_TRUE(ListDir(out).empty()); }},
    };
}

void ExpectSparse(const std::string& path, std::uint64_t size) {
    const HANDLE file =
        ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    FILE_STANDARD_INFO info{};
    // The result is kept so that the handle is closed before the assertion, which returns from the
    // function when it fails.
    const BOOL got = ::GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info);
    ::CloseHandle(file);
    ASSERT_TRUE(got) << path;
    EXPECT_EQ(static_cast<std::uint64_t>(info.EndOfFile.QuadPart), size) << path;
    // AllocationSize is already in bytes, so it is compared with 1 MiB directly.
    EXPECT_LT(info.AllocationSize.QuadPart, 1 << 20) << path << ": the zero tail must take no disk";
}

std::vector<TAppearsCase> SystemAppearsCases() {
    return {AppearingWith("hidden_file", FILE_ATTRIBUTE_HIDDEN),
            AppearingWith("system_file", FILE_ATTRIBUTE_SYSTEM)};
}

} // namespace dorvane::test
