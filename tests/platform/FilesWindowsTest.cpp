// Files as Windows has them: attributes, temporary names.
//
// What Windows does its own way: attributes that keep a file from being replaced, temporary
// names in place of unnamed files.
#include "platform/OutputFile.h"
#include "platform/TextWindows.h"
#include "tests/fixtures/ZlBuilder.h"
#include "tests/support/RunHelpers.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

void SetAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(::SetFileAttributesW(Wide(path).c_str(), attributes)) << path;
    // "Normal" is no attribute of its own: it shows as none set.
    const DWORD shown = attributes & ~DWORD{FILE_ATTRIBUTE_NORMAL};
    ASSERT_EQ(::GetFileAttributesW(Wide(path).c_str()) & shown, shown) << path;
}

struct TAttributeCase {
    const char* Name;
    DWORD Attributes;
    bool Replaced;
};

// A read-only, hidden or system file is never replaced; a file with none of them is.
const TAttributeCase AttributeCases[] = {
    {"read-only", FILE_ATTRIBUTE_READONLY, false},
    {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
    {"system", FILE_ATTRIBUTE_SYSTEM, false},
    {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
    {"normal", FILE_ATTRIBUTE_NORMAL, true},
    {"archive", FILE_ATTRIBUTE_ARCHIVE, true},
};

TEST(WindowsOutputFile, ReadOnlyHiddenAndSystemFilesAreNotReplaced) {
    for (const auto& c : AttributeCases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir / "old.bin";
        WriteFile(path, ToBytes("old content"));
        SetAttributes(path, c.Attributes);
        const std::string error = ErrorOf([&] {
            TOutputFile out(path);
            out.Write("new", 3);
            out.Commit(3);
        });
        EXPECT_EQ(error, c.Replaced ? "" : "File access denied");
        EXPECT_EQ(Slurp(path), c.Replaced ? "new" : "old content");
        EXPECT_EQ(ListDir(dir.Path()), Lines{"old.bin"}); // no temporary file left
    }
}

// The attribute is looked at again when the file is named: it may have come meanwhile.
TEST(WindowsOutputFile, AnAttributeSetWhileTheFileIsWrittenStillKeepsTheOldFile) {
    for (const auto& c : AttributeCases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir / "old.bin";
        WriteFile(path, ToBytes("old content"));
        const std::string error = ErrorOf([&] {
            TOutputFile out(path);
            out.Write("new", 3);
            SetAttributes(path, c.Attributes);
            out.Commit(3);
        });
        EXPECT_EQ(error, c.Replaced ? "" : "File access denied");
        EXPECT_EQ(Slurp(path), c.Replaced ? "new" : "old content");
        EXPECT_EQ(ListDir(dir.Path()), Lines{"old.bin"});
    }
}

// A file another program holds open, not letting it be removed or renamed (as an editor or a
// game may), cannot be replaced: the run's error says so, and the file stays as it was.
TEST(WindowsOutputFile, AFileHeldOpenByAnotherProgramIsNotReplaced) {
    for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        SCOPED_TRACE(share == 0 ? "shared with nobody" : "shared for reading and writing");
        TTempDir dir;
        const std::string path = dir / "held.bin";
        WriteFile(path, ToBytes("old content"));
        const HANDLE held = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, share, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const std::string error = ErrorOf([&] {
            TOutputFile out(path);
            out.Write("new", 3);
            out.Commit(3);
        });
        ::CloseHandle(held);
        EXPECT_EQ(error, "File access denied");
        EXPECT_EQ(Slurp(path), "old content");
        EXPECT_EQ(ListDir(dir.Path()), Lines{"held.bin"});
    }
}

// No file can be made without a name here: while written, a file has a hidden temporary name
// beside its own, and only that; a file that fails leaves nothing, an old one stays meanwhile.
TEST(WindowsOutputFile, WhileWrittenAFileHasOnlyAHiddenTemporaryName) {
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        TTempDir dir;
        const std::string path = dir / "f.bin";
        const Lines before = replacing ? Lines{"f.bin"} : Lines{};
        if (replacing)
            WriteFile(path, ToBytes("previous"));
        for (const bool committed : {false, true}) {
            TOutputFile out(path);
            out.Write("abc", 3);
            Lines names = ListDir(dir.Path());
            ASSERT_EQ(names.size(), before.size() + 1);
            const auto temporary = std::find_if(names.begin(), names.end(), [](const auto& n) {
                return n.starts_with(".dorvane-");
            });
            ASSERT_NE(temporary, names.end());
            const DWORD attributes = ::GetFileAttributesW(Wide(dir / *temporary).c_str());
            EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << *temporary;
            names.erase(temporary);
            EXPECT_EQ(names, before);
            if (replacing) {
                EXPECT_EQ(Slurp(path), "previous");
            }
            if (committed) {
                out.Commit(3);
                EXPECT_EQ(Slurp(path), "abc");
                EXPECT_EQ(ListDir(dir.Path()), Lines{"f.bin"});
            }
        }
        // The first one failed: nothing of it is left.
    }
}

} // namespace
