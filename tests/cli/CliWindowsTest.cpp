// The command-line tests' Windows side: pipes, Ctrl-C and Ctrl-Break.
//
// What the command-line tests ask of Windows, and what only Windows does: lines in a pipe,
// Ctrl-C and Ctrl-Break through a console.
#include "tests/cli/CliHelpers.h"

#include "platform/TextWindows.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <windows.h>

namespace dorvane::test {

const std::string_view LineEnd = "\r\n";

// No name here may hold a control character: the run cannot make such a file at all.
std::string PlaceControlNamedFile(const std::string&) {
    return "Invalid filename";
}

// A symbolic link needs a right the tests may not have, and Wine makes none (it reports
// success and makes nothing): the link must be there to count.
bool MakeSymbolicLink(const std::string& target, const std::string& at) {
    const std::wstring link = Wide(at);
    const DWORD folder =
        (::GetFileAttributesW(Wide(target).c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0
            ? SYMBOLIC_LINK_FLAG_DIRECTORY
            : 0;
    if (!::CreateSymbolicLinkW(link.c_str(), Wide(target).c_str(),
                               folder | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace dorvane::test

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

BOOL WINAPI LetPass(DWORD) {
    return TRUE; // this process is not ended by what it sends its children
}

// Gives this process a console of its own, which the programs it starts share: a Ctrl-C sent to
// it reaches them as one typed there would. (The tests run with pipes for
// their streams and no console at all.)
bool HaveAConsole() {
    static const bool made = [] {
        ::FreeConsole();
        return ::AllocConsole() != 0 && ::SetConsoleCtrlHandler(LetPass, TRUE) != 0;
    }();
    return made;
}

// Whether `folder` holds a temporary file of ours of `size` bytes or more: a file being
// written.
bool WritingInto(const std::string& folder, std::uintmax_t size) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(PathOf(folder), ec))
        if (Utf8Of(e.path().filename()).starts_with(".dorvane-") && e.file_size(ec) >= size)
            return true;
    return false;
}

// Standard output and error in a pipe: UTF-8 lines, each ended by "\r\n"; the exit status tells
// how the run ended. Paths and names keep their characters, spaces included, on the way in
// (the command line) and out.
TEST(WindowsCli, ExitStatusesAndUtf8LinesInAPipe) {
    TTempDir dir;
    const std::string folder = dir / "Папка с пробелами", out = dir / "Вывод с пробелом";
    std::filesystem::create_directory(PathOf(folder));
    const std::string archive = folder + "\\архив.pkg";
    WriteFile(archive,
              BuildArchive(Group("", {Group(AnsiName("Ресурсы"),
                                            {Stored(AnsiName("Кордалия ёлка.txt"), "текст")})}))
                  .Bytes);
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Out, Err;
    };
    const TCase cases[] = {
        {{"pkg", archive, out},
         0,
         "GRP : " + out + "\r\nGRP : " + out + "\\Ресурсы\r\nFILE: " + out +
             "\\Ресурсы\\Кордалия ёлка.txt\r\n",
         ""},
        {{"list", archive}, 0, "GRP  Ресурсы/\r\nFILE Ресурсы/Кордалия ёлка.txt\r\n", ""},
        {{"pkg", folder + "\\нет.pkg", out},
         1,
         "",
         "dorvane-cli: " + folder + "\\нет.pkg: File not found.\r\n"},
        {{"list"}, 2, "", "dorvane-cli: ARCHIVE is required\r\nTry 'dorvane-cli list --help'.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.front());
        std::vector<std::string> args = {DORVANE_CLI_PATH};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TProgramRun run = RunProgram(dir, args);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }
    EXPECT_EQ(Slurp(out + "\\Ресурсы\\Кордалия ёлка.txt"), "текст");
}

// PATHs are read as the system reads file names: '\\' separates names as '/' does and case is
// ignored, Cyrillic letters too; with no escape, a literal '*' is a set. Those that match
// nothing are told as typed.
TEST(WindowsCli, PathsTakeBackslashesAndIgnoreCase) {
    TTempDir dir;
    WriteFile(dir / "in.pkg",
              BuildArchive(
                  Group("", {Stored("readme.txt", "r"),
                             Group("data", {Stored("units.txt", "u"), Stored("palette.bin", "p")}),
                             Group(AnsiName("Ресурсы"), {Stored(AnsiName("Имена.txt"), "и")})}))
                  .Bytes);
    const std::string units = "GRP : OUT\nGRP : OUT\\data\nFILE: OUT\\data\\units.txt\n";
    struct TCase {
        std::vector<std::string> Paths;
        int Status;
        std::string Out; // with OUT for the destination
        std::string Err;
        std::vector<std::string> Files; // written, below the destination
    };
    const std::string cli = "dorvane-cli: ";
    const TCase cases[] = {
        {{"data\\units.txt"}, 0, units, "", {"data/units.txt"}},
        {{"DATA\\*.TXT"}, 0, units, "", {"data/units.txt"}},
        {{"DATA/Units.TXT"}, 0, units, "", {"data/units.txt"}},
        {{"Data\\"},
         0,
         "GRP : OUT\nGRP : OUT\\data\nFILE: OUT\\data\\units.txt\nFILE: "
         "OUT\\data\\palette.bin\n",
         "",
         {"data/palette.bin", "data/units.txt"}},
        {{"ресурсы\\ИМЕНА.TXT"},
         0,
         "GRP : OUT\nGRP : OUT\\Ресурсы\nFILE: OUT\\Ресурсы\\Имена.txt\n",
         "",
         {"Ресурсы/Имена.txt"}},
        {{"data\\units.txt", "Data\\Nothing", "data\\[*].txt"},
         1,
         units,
         cli + "Data\\Nothing: Not found in archive.\n" + cli +
             "data\\[*].txt: Not found in archive.\n",
         {"data/units.txt"}},
        {{"\\"},
         2,
         "",
         cli + "PATH: an empty PATH names no item\nTry 'dorvane-cli pkg --help'.\n",
         {}},
        // "**" at any level, read by the same rules.
        {{"**\\*.TXT"},
         0,
         "GRP : OUT\nFILE: OUT\\readme.txt\nGRP : OUT\\data\nFILE: OUT\\data\\units.txt\n"
         "GRP : OUT\\Ресурсы\nFILE: OUT\\Ресурсы\\Имена.txt\n",
         "",
         {"data/units.txt", "readme.txt", "Ресурсы/Имена.txt"}},
        {{"**\\UNITS.TXT", "**\\none"},
         1,
         units,
         cli + "**\\none: Not found in archive.\n",
         {"data/units.txt"}},
        // A '\' separates names: it makes no '[' literal, and one never closed is bad usage.
        {{"data\\[ab"},
         2,
         "",
         cli + "PATH: data\\[ab: a '[' that no ']' closes matches nothing; a literal '[' is "
               "written [[]\nTry 'dorvane-cli pkg --help'.\n",
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Paths.front());
        const std::string out = dir / ("out" + std::to_string(++n));
        std::vector<std::string> args = {"pkg", dir / "in.pkg", out};
        args.insert(args.end(), c.Paths.begin(), c.Paths.end());
        const auto r = RunCli(dir, args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, ReplaceAll(c.Out, "OUT", out));
        EXPECT_EQ(r.Err, c.Err);
        if (c.Status != 2) {
            EXPECT_EQ(FilesBelow(out), c.Files);
        } else {
            EXPECT_FALSE(IsDir(out)); // refused before anything is done
        }
    }
    EXPECT_EQ(Slurp(dir / "out1\\data\\units.txt"), "u");
    // The help says how a literal '*' is written here.
    const auto help = RunCli(dir, {"pkg", "--help"});
    EXPECT_NE(help.Out.find("[*]"), std::string::npos) << help.Out;
}

// Ctrl-C asks the run to stop: the item under way is finished, then the run ends (130). A second
// Ctrl-C ends it at once: the file under way is dropped, the log holds what was written.
// Nothing half-written is left under any name. (Wine sends no Ctrl-Break: GenerateConsoleCtrlEvent
// refuses it there.)
TEST(WindowsCli, CtrlCStopsTheRun) {
    ASSERT_TRUE(HaveAConsole());
    TTempDir dir;
    // The middle item is large (128 MiB of zeros, cheap to store), so that an event sent once it
    // is being written arrives while it is.
    TEntry big = Compressed("big", {});
    big.ChunkList = std::vector<TBytes>(2048, Zl02(TBytes(65536, 0)));
    big.Size = 2048u * 65536;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored("a", "first"), big, Stored("z", "last")})).Bytes);
    struct TCase {
        const char* Name;
        std::vector<DWORD> Events;
        int Status;
        Lines Written; // the log's files, and what the folder holds
    };
    const TCase cases[] = {
        {"one Ctrl-C", {CTRL_C_EVENT}, 130, {"a", "big"}},
        {"a second Ctrl-C", {CTRL_C_EVENT, CTRL_C_EVENT}, 130, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string out = dir / c.Name;
        std::size_t sent = 0;
        const auto r = RunCli(
            dir, {"pkg", dir / "in.pkg", out},
            [&](TProcessId) {
                if (!WaitFor([&] { return WritingInto(out, 1u << 20); }))
                    return;
                for (const DWORD event : c.Events) {
                    sent += ::GenerateConsoleCtrlEvent(event, 0) != 0 ? 1 : 0;
                    ::Sleep(100); // one at a time: two at once would count as one
                }
            },
            {}, c.Written.size() == 2 ? ChildLimit : ChildEndLimit); // the big item is finished
        ASSERT_EQ(sent, c.Events.size());
        EXPECT_EQ(r.Status, c.Status);
        std::string log = "GRP : " + out + "\n";
        for (const auto& name : c.Written)
            log += (name == "big" ? "ZL02: " : "FILE: ") + out + "\\" + name + "\n";
        EXPECT_EQ(r.Out, log);
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(ListDir(out), c.Written); // no partial or temporary file
    }
}

// A single-file run has no items to stop between: one Ctrl-C lets it finish, and it ends as
// finished.
TEST(WindowsCli, ASingleFileRunFinishedDespiteACtrlCExitsZero) {
    ASSERT_TRUE(HaveAConsole());
    TTempDir dir;
    const TBytes content(96u << 20, 'z');
    WriteFile(dir / "rus.dat", Zl02(content, 1));
    bool sent = false;
    const auto r = RunCli(
        dir, {"zl", dir / "rus.dat", dir / "out"},
        [&](TProcessId) {
            if (WaitFor([&] { return WritingInto(dir / "out", 1u << 20); }))
                sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
        },
        {}, ChildLimit); // the whole file is written still
    ASSERT_TRUE(sent);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "ZL: : " + (dir / "out/rus.dat") + "\n");
    EXPECT_EQ(ReadFile(dir / "out/rus.dat"), content);
}

} // namespace
