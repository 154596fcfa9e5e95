// What an archive run does with Windows' own rules: attributes that keep a file, '\' and '/'
// both making folders, ':' refused in a name, Windows-1251 names on disk as UTF-16.
#include "platform/TextWindows.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <windows.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// The names in a folder as the system lists them, "." and ".." left out, sorted.
std::vector<std::wstring> WideNames(const std::string& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((Wide(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// UTF-8 of one code point below U+10000, written out here rather than by the code under test.
std::string Utf8Of(char16_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

TEST(WindowsArchive, ReadOnlyHiddenAndSystemFilesAreKeptAndTheRunEnds) {
    struct TCase {
        const char* Name;
        DWORD Attributes;
        bool Replaced;
    };
    const TCase cases[] = {
        {"read-only", FILE_ATTRIBUTE_READONLY, false}, {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
        {"system", FILE_ATTRIBUTE_SYSTEM, false},      {"normal", FILE_ATTRIBUTE_NORMAL, true},
        {"archive", FILE_ATTRIBUTE_ARCHIVE, true},
    };
    // A small file (written ahead of its turn), a large one and a compressed one.
    const std::map<std::string, TBytes> items = {
        {"small", ToBytes("new")}, {"big", TextData(2 << 20)}, {"packed", TextData(5000)}};
    const TArchive archive =
        BuildArchive(Group("", {Stored("small", items.at("small")), Stored("big", items.at("big")),
                                Compressed("packed", items.at("packed"))}));
    for (const auto& c : cases)
        for (const auto& [name, content] : items) {
            SCOPED_TRACE(std::string(c.Name) + " file at " + name);
            TTempDir dir;
            const std::string out = dir / "out", at = dir / ("out/" + name);
            std::filesystem::create_directory(PathOf(out));
            WriteFile(at, ToBytes("old"));
            ASSERT_TRUE(::SetFileAttributesW(Wide(at).c_str(), c.Attributes));
            const auto run = RunArchive(dir, archive.Bytes, out);
            EXPECT_EQ(run.Error,
                      c.Replaced ? std::nullopt : std::optional<std::string>("File access denied"));
            EXPECT_TRUE(ReadFile(at) == (c.Replaced ? content : ToBytes("old")));
            // A file refused is not logged.
            EXPECT_EQ(std::count(run.Lines.begin(), run.Lines.end(),
                                 (name == "packed" ? "ZL02: " : "FILE: ") + at),
                      c.Replaced ? 1 : 0);
            EXPECT_TRUE(NoTemporaries(out));
        }
}

// Both separators make folders below the destination: a group's name makes each folder on its
// way, a file's name needs its folders made before it. The log joins with '\' and shows each
// name as stored.
TEST(WindowsArchive, BackslashAndSlashInNamesBothMakeFolders) {
    TTempDir dir;
    const std::string out = dir / "out";
    const auto run = RunArchive(
        dir,
        BuildArchive(Group("", {Group("a", {}), Stored("a\\b.txt", "1"), Stored("a/c.txt", "2"),
                                Group("a\\d/e", {Stored("f.txt", "3")})}))
            .Bytes,
        out);
    ASSERT_EQ(run.Error, std::nullopt);
    EXPECT_EQ(run.Lines, (Lines{"GRP : " + out, "GRP : " + out + "\\a",
                                "FILE: " + out + "\\a\\b.txt", "FILE: " + out + "\\a/c.txt",
                                "GRP : " + out + "\\a\\d/e", "FILE: " + out + "\\a\\d/e\\f.txt"}));
    EXPECT_EQ(ListDir(out), Lines{"a"});
    EXPECT_EQ(ListDir(out + "\\a"), (Lines{"b.txt", "c.txt", "d"}));
    EXPECT_EQ(Slurp(out + "\\a\\b.txt"), "1");
    EXPECT_EQ(Slurp(out + "\\a\\c.txt"), "2");
    EXPECT_EQ(Slurp(out + "\\a\\d\\e\\f.txt"), "3");
}

// A ':' would name a stream of another file, or a drive: such a name is refused, the run ends,
// and nothing is written outside the destination, nor into a file of another name.
TEST(WindowsArchive, NamesWithAColonAreRefusedAndLeadNowhere) {
    const std::string root = TTempDir().Path().substr(0, 3); // the drive the tests write on
    const std::string escape = "dorvane-escape-" + std::to_string(::GetCurrentProcessId());
    struct TCase {
        const char* Name;
        TEntry Entry;
    };
    const TCase cases[] = {
        {"a stream of a file there", Stored("a:evil", "stream")},
        {"a stream of a file there, larger", Stored("a:evil", TextData(1 << 20))},
        {"a compressed stream", Compressed("a:evil", TextData(5000))},
        {"the default stream", Stored("a::$DATA", "data")},
        {"a group's stream", Group("a:g", {Stored("f", "in a stream")})},
        {"a drive", Stored(root.substr(0, 2) + escape, "drive")},
        {"a drive's root", Stored(root + escape, "root")},
        {"a drive as a group", Group(root.substr(0, 2), {Stored(escape, "drive group")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out";
        std::filesystem::create_directory(PathOf(out));
        WriteFile(out + "\\a", ToBytes("plain"));
        const auto run = RunArchive(dir, BuildArchive(Group("", {c.Entry})).Bytes, out);
        EXPECT_EQ(run.Error, "Invalid filename");
        EXPECT_EQ(ListDir(out), Lines{"a"});
        EXPECT_EQ(Slurp(out + "\\a"), "plain");
        EXPECT_FALSE(Exists(out + "\\a:evil"));
        EXPECT_EQ(ListDir(dir.Path()), (Lines{"in.pkg", "out"}));
        EXPECT_FALSE(Exists(root + escape));
        EXPECT_FALSE(Exists(root.substr(0, 2) + escape)); // the drive's current folder
    }
}

// Every byte of the code page's upper half comes out as its own character on disk, 0x98, which
// the code page leaves undefined, as U+FFFD; the log shows the same names in UTF-8.
TEST(WindowsArchive, Windows1251NamesComeOutAsTheirCharacters) {
    // By row of sixteen bytes from 0x80: the character each byte stands for.
    const char16_t upper[8][16] = {
        {0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
         0x2039, 0x040A, 0x040C, 0x040B, 0x040F},
        {0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459,
         0x203A, 0x045A, 0x045C, 0x045B, 0x045F},
        {0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404,
         0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407},
        {0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454,
         0x00BB, 0x0458, 0x0405, 0x0455, 0x0457},
        {0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
         0x041B, 0x041C, 0x041D, 0x041E, 0x041F},
        {0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
         0x042B, 0x042C, 0x042D, 0x042E, 0x042F},
        {0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A,
         0x043B, 0x043C, 0x043D, 0x043E, 0x043F},
        {0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A,
         0x044B, 0x044C, 0x044D, 0x044E, 0x044F},
    };
    std::vector<TEntry> items;
    std::vector<std::wstring> expected;
    Lines log;
    TTempDir dir;
    const std::string out = dir / "out";
    log.push_back("GRP : " + out);
    for (int row = 0; row < 8; ++row) {
        // Each name starts with its row's digit: names that differ only in case (the rows of
        // capitals and of small letters) would be one name here.
        const char digit = static_cast<char>('0' + row);
        std::string stored(1, digit), shown(1, digit);
        std::wstring wide(1, static_cast<wchar_t>(digit));
        for (int i = 0; i < 16; ++i) {
            stored += static_cast<char>(0x80 + row * 16 + i);
            wide += static_cast<wchar_t>(upper[row][i]);
            shown += Utf8Of(upper[row][i]);
        }
        items.push_back(Stored(stored + ".txt", std::to_string(row)));
        expected.push_back(wide + L".txt");
        log.push_back("FILE: " + out + "\\" + shown + ".txt");
    }
    // A group of such a name holds a file too.
    items.push_back(Group("\xC0\xFF\xA8\xB8", {Stored("\xE8\xEC\xFF", "deep")}));
    expected.push_back(L"\x0410\x044F\x0401\x0451");
    const std::string group =
        out + "\\" + Utf8Of(0x0410) + Utf8Of(0x044F) + Utf8Of(0x0401) + Utf8Of(0x0451);
    log.push_back("GRP : " + group);
    log.push_back("FILE: " + group + "\\" + Utf8Of(0x0438) + Utf8Of(0x043C) + Utf8Of(0x044F));
    const auto run = RunArchive(dir, BuildArchive(Group("", items)).Bytes, out);
    ASSERT_EQ(run.Error, std::nullopt);
    EXPECT_EQ(run.Lines, log);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(WideNames(out), expected);
    EXPECT_EQ(WideNames(group), std::vector<std::wstring>{L"\x0438\x043C\x044F"});
}

} // namespace
