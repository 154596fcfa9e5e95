// The Windows file layer against names and inputs put in its way.
//
// The Windows file layer against what an archive or another program may put in its way: names
// that Windows programs cannot reach, and inputs that are no files.
#include "platform/FileSystem.h"
#include "platform/InputFile.h"
#include "platform/RunError.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace dorvane;
namespace stdfs = std::filesystem;

namespace {

// A fresh folder for one test. Its files are removed through the file layer before the folder
// goes: a path naming a device would reach the device, and could wait on it.
class TScratch {
public:
    TScratch() = default;
    ~TScratch() {
        TFileSystem& fs = RealFileSystem();
        TSysFile folder = NoFile;
        std::vector<std::string> names;
        if (fs.OpenFolder(Path(), folder) == 0) {
            if (fs.ListFolder(folder, names) == 0)
                for (const std::string& name : names)
                    fs.Remove(folder, name);
            fs.Close(folder);
        }
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    const std::string& Path() const { return Dir.Path(); }

private:
    test::TTempDir Dir;
};

// The folder open through the file layer, closed at the end of the scope.
struct TOpenFolder {
    explicit TOpenFolder(const std::string& path) {
        EXPECT_EQ(RealFileSystem().OpenFolder(path, Handle), 0);
    }
    ~TOpenFolder() {
        if (Handle != NoFile)
            RealFileSystem().Close(Handle);
    }
    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;
    TSysFile Handle = NoFile;
};

} // namespace

// Windows programs reach a file by a path that drops a name's trailing dots and spaces and takes
// a device's name for the device: a file made under such a name could be neither opened nor
// removed by them. Such names are refused as invalid; names that only look alike are not.
TEST(FileSystemWindows, NamesWindowsProgramsCannotReachAreInvalid) {
    const char* const refused[] = {
        "CON",     "con",       "NUL",         "nul ",
        "Aux.txt", "PRN.a.b",   "COM1",        "com9.log",
        "COM0",    "LPT1",      "lpt0",        "CON .txt",
        "CONIN$",  "conout$.x", "COM\xC2\xB9", "LPT\xC2\xB3.txt",
        "a.",      "b ",        "...",         ".. ",
        "x. .",
    };
    const char* const accepted[] = {
        "CONSOLE", "COM10", "LPT", "NULL.txt", ".cfg", "a.b", "con_", "auxiliary", ". x", "COMA",
    };
    TScratch dir;
    TOpenFolder folder(dir.Path());
    TFileSystem& fs = RealFileSystem();
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        TSysFile file = NoFile;
        EXPECT_EQ(fs.CreateIn(folder.Handle, name, TCreate::Exclusive, file), ENAMETOOLONG);
        if (file != NoFile)
            fs.Close(file);
        EXPECT_EQ(fs.MakeFolderIn(folder.Handle, name), ENAMETOOLONG);
        TEntryInfo info;
        EXPECT_EQ(fs.InfoAt(folder.Handle, name, info), ENAMETOOLONG);
    }
    EXPECT_TRUE(stdfs::is_empty(test::PathOf(dir.Path())));
    for (const char* name : accepted) {
        SCOPED_TRACE(name);
        TSysFile file = NoFile;
        ASSERT_EQ(fs.CreateIn(folder.Handle, name, TCreate::Exclusive, file), 0);
        fs.Close(file);
        // Reached by its path as Windows programs reach it.
        EXPECT_TRUE(stdfs::is_regular_file(test::PathOf(dir.Path() + "\\" + name)));
    }
}

// A pipe or a device gives its bytes in the order they come, wherever a read asks for them:
// read as an archive, its catalogue and data would be taken from the wrong places.
TEST(FileSystemWindows, PipesAndDevicesAreNoInput) {
    const std::wstring pipe =
        L"\\\\.\\pipe\\dorvane-test-" + std::to_wstring(::GetCurrentProcessId());
    // Two ends to connect to: each open of the pipe takes one.
    HANDLE servers[2];
    for (HANDLE& server : servers) {
        server = ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                    PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
        ASSERT_NE(server, INVALID_HANDLE_VALUE);
    }
    const std::string pipePath =
        "\\\\.\\pipe\\dorvane-test-" + std::to_string(::GetCurrentProcessId());
    for (const std::string& path : {pipePath, std::string("NUL")}) {
        SCOPED_TRACE(path);
        TSysFile file = NoFile;
        EXPECT_EQ(RealFileSystem().OpenFile(path, file), ESPIPE);
        if (file != NoFile)
            RealFileSystem().Close(file);
        try {
            TInputFile in(path);
            ADD_FAILURE() << "opened as input";
        } catch (const RunError& e) {
            EXPECT_STREQ(e.what(), ErrorText::NotPlainFile);
            EXPECT_EQ(e.FileName(), path);
        }
    }
    for (HANDLE server : servers)
        ::CloseHandle(server);
}
