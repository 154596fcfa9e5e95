// What an archive run does with names on a POSIX system: Windows-1251 names on disk as UTF-8.
#include "tests/support/RunHelpers.h"
#include "tests/support/Windows1251.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// Every byte of the code page's upper half comes out as its own character, 0x98 as U+FFFD: as a
// name of its own, beside ASCII in a name, and in a group's name; the log shows the same names.
TEST(Names, Windows1251NamesComeOutAsTheirCharacters) {
    TTempDir dir;
    const std::string out = dir / "out";
    std::vector<TEntry> items;
    Lines names, log{"GRP : " + out};
    for (int i = 0; i < 128; ++i) {
        const std::string byte(1, static_cast<char>(0x80 + i));
        const std::string shown = Utf8Of(Windows1251Upper[i]);
        items.push_back(Stored(byte, "alone"));
        items.push_back(Stored("x" + byte + ".txt", "beside"));
        names.push_back(shown);
        names.push_back("x" + shown + ".txt");
        log.push_back("FILE: " + out + "/" + shown);
        log.push_back("FILE: " + out + "/x" + shown + ".txt");
    }
    items.push_back(Group("\xC0\xFF\xA8\x98", {Stored("\xE8\xEC\xFF", "deep")}));
    const std::string group = Utf8Of(0x0410) + Utf8Of(0x044F) + Utf8Of(0x0401) + Utf8Of(0xFFFD);
    names.push_back(group);
    log.push_back("GRP : " + out + "/" + group);
    log.push_back("FILE: " + out + "/" + group + "/" + Utf8Of(0x0438) + Utf8Of(0x043C) +
                  Utf8Of(0x044F));

    const auto run = RunArchive(dir, BuildArchive(Group("", items)).Bytes, out);
    ASSERT_EQ(run.Error, std::nullopt);
    EXPECT_EQ(run.Lines, log);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ListDir(out), names);
    EXPECT_EQ(Slurp(out + "/" + Utf8Of(0x044F)), "alone");
    EXPECT_EQ(Slurp(out + "/x" + Utf8Of(0xFFFD) + ".txt"), "beside");
}

} // namespace
