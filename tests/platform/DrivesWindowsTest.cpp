// Windows drives and roots in paths, and names compared as Windows does.
//
// Windows paths as the platform layer takes them apart (drives and roots), and the system's way
// of comparing names.
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace dorvane;
namespace stdfs = std::filesystem;

// The folder a file is written in. "C:" alone is the drive's current folder, not its root: a
// root keeps its separator, and a path relative to a drive keeps the drive.
TEST(PathsWindows, ContainingFolderKeepsRootsAndDrives) {
    const struct {
        const char* Path;
        const char* Folder;
    } cases[] = {
        {"C:out.zl", "C:"},
        {"C:\\out.zl", "C:\\"},
        {"C:/out.zl", "C:/"},
        {"\\out.zl", "\\"},
        {"/out.zl", "/"},
        {"\\\\server\\share\\out.zl", "\\\\server\\share\\"},
        {"\\\\?\\C:\\out.zl", "\\\\?\\C:\\"},
        {"C:\\games\\out.zl", "C:\\games"},
        {"C:games\\out.zl", "C:games"},
        {"games/out.zl", "games"},
        {"out.zl", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(ContainingFolder(c.Path), c.Folder);
        EXPECT_EQ(FileNamePart(c.Path), "out.zl");
    }
}

// A path relative to a drive ("C:name") names a file in that drive's current folder.
TEST(PathsWindows, AFileNamedRelativeToADriveLandsInItsCurrentFolder) {
    const test::TTempDir dir;
    const stdfs::path root = test::PathOf(dir.Path());
    // The process's current folder is put back however the test ends.
    struct TBackTo {
        stdfs::path Where;
        ~TBackTo() {
            std::error_code ignored;
            stdfs::current_path(Where, ignored);
        }
    } const back{stdfs::current_path()};
    {
        const std::string drive = root.string().substr(0, 2); // "C:"
        ASSERT_EQ(drive[1], ':');
        // A folder named as the drive's letter, where the file must not go.
        stdfs::create_directory(root / drive.substr(0, 1));
        stdfs::current_path(root);
        TOutputFile out(drive + "out.zl");
        out.Write("data", 4);
        out.Commit(4);
        stdfs::current_path(back.Where);
        EXPECT_TRUE(stdfs::is_regular_file(root / "out.zl"));
        EXPECT_FALSE(stdfs::exists(root / drive.substr(0, 1) / "out.zl"));
    }
    stdfs::current_path(back.Where);
}

// Windows' file systems take names that differ only in case as one name.
TEST(PathsWindows, NameKeysAreEqualExactlyWhereTheFileSystemTakesNamesAsOne) {
    const struct {
        const char* A;
        const char* B;
        bool Same;
    } cases[] = {
        {"A.txt", "a.txt", true},
        {"Data\\X", "data\\x", true},
        {"\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB",
         true},                                         // Файл, файл
        {"\xD0\x81\xD0\x96", "\xD1\x91\xD0\xB6", true}, // ЁЖ, ёж
        {"a.txt", "b.txt", false},
        {"a.txt", "a.txt ", false},
        {"\xD0\x95", "\xD0\x81", false}, // Е, Ё
        {"a", "a\\b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " | " + c.B);
        EXPECT_EQ(NameKey(c.A) == NameKey(c.B), c.Same);
    }
}
