// Archive runs under Windows' own rules for names and attributes.
//
// What an archive run does with Windows' own rules: attributes that keep a file, '\' and '/'
// both making folders, ':' refused in a name, Windows-1251 names on disk as UTF-16.
#include "platform/TextWindows.h"
#include "tests/support/RunHelpers.h"
#include "tests/support/Windows1251.h"

#include <algorithm>
#include <filesystem>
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

// The short name the system gives the entry at `at`, named `longName`, or "" when it gives none.
std::string ShortNameAt(const std::string& at, const std::string& longName) {
    std::wstring shortPath(MAX_PATH + 1, L'\0');
    const DWORD length = ::GetShortPathNameW(Wide(at).c_str(), shortPath.data(),
                                             static_cast<DWORD>(shortPath.size()));
    shortPath.resize(length < shortPath.size() ? length : 0);
    const std::string shortName = Utf8(shortPath.substr(shortPath.find_last_of(L'\\') + 1));
    return shortPath.empty() || shortName == longName ? std::string() : shortName;
}

// A name that is the short (8.3) name the system gives another file or folder would reach that
// one: it is refused, and what it would reach is left as it is.
TEST(WindowsArchive, AShortNameOfAnotherEntryIsRefused) {
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder's short name" : "a file's short name");
        TTempDir dir;
        const std::string out = dir / "out", longName = "datafile-long-name.txt";
        const std::string at = out + "\\" + longName, kept = folder ? at + "\\x" : at;
        std::filesystem::create_directory(PathOf(out));
        if (folder)
            std::filesystem::create_directory(PathOf(at));
        WriteFile(kept, ToBytes("plain"));
        const std::string shortName = ShortNameAt(at, longName);
        if (shortName.empty())
            GTEST_SKIP() << "the file system gives no short name for " << at;
        const TEntry entry =
            folder ? Group(shortName, {Stored("x", "evil")}) : Stored(shortName, "evil");
        const auto run = RunArchive(dir, BuildArchive(Group("", {entry})).Bytes, out);
        EXPECT_EQ(run.Error, "Invalid filename") << shortName;
        EXPECT_EQ(ListDir(out), Lines{longName});
        EXPECT_EQ(Slurp(kept), "plain");
    }
}

// The short name the system gives `longName` in a fresh folder below `dir`, or "" when it gives
// none: a folder's first file of that name gets the same one.
std::string ShortNameOf(const TTempDir& dir, const std::string& longName) {
    const std::string probe = dir / "probe", at = probe + "\\" + longName;
    std::filesystem::create_directory(PathOf(probe));
    WriteFile(at, ToBytes("probe"));
    const std::string shortName = ShortNameAt(at, longName);
    std::filesystem::remove_all(PathOf(probe));
    return shortName;
}

// In a folder the run makes, where nothing is looked up before a file is written, an item named
// as the short name of a file the run wrote just before it must not replace that file.
TEST(WindowsArchive, AShortNameOfAFileTheRunWroteDoesNotReplaceIt) {
    const std::string longName = "datafile-long-name.txt";
    struct TCase {
        const char* Name;
        const char* Group; // where both items go, "" for the destination itself
        bool DestThere;
    };
    const TCase cases[] = {
        {"a group the run makes", "g", true},
        {"the destination the run makes", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string shortName = ShortNameOf(dir, longName);
        if (shortName.empty())
            GTEST_SKIP() << "the file system gives no short name for " << longName;
        const std::string out = dir / "out";
        if (c.DestThere)
            std::filesystem::create_directory(PathOf(out));
        const std::vector<TEntry> items = {Stored(longName, "first"), Stored(shortName, "evil")};
        const TEntry top = *c.Group != '\0' ? Group("", {Group(c.Group, items)}) : Group("", items);
        const auto run = RunArchive(dir, BuildArchive(top).Bytes, out);
        const std::string folder = *c.Group != '\0' ? out + "\\" + c.Group : out;
        EXPECT_EQ(run.Error, "Invalid filename") << shortName;
        EXPECT_EQ(Slurp(folder + "\\" + longName), "first") << shortName;
        EXPECT_EQ(ListDir(folder), Lines{longName});
    }
}

// Every byte of the code page's upper half comes out as its own character on disk, 0x98 as
// U+FFFD; the log shows the same names in UTF-8.
TEST(WindowsArchive, Windows1251NamesComeOutAsTheirCharacters) {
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
            wide += static_cast<wchar_t>(Windows1251Upper[row * 16 + i]);
            shown += Utf8Of(Windows1251Upper[row * 16 + i]);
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
