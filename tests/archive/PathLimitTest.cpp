// The 259-character path limit, counted in characters whatever bytes the names take.
#include "platform/Paths.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// The 259-character limit counts characters, not bytes: each row names the destination and the
// one character its names repeat, both as the archive stores it (Windows-1251) and as it shows
// (UTF-8), which for Cyrillic takes two bytes.
struct TPathLimitCase {
    const char* Id;
    std::string DestLetter; // UTF-8, one character
    std::size_t DestChars;
    std::string StoredLetter; // Windows-1251, one byte
    std::string ShownLetter;  // the same character in UTF-8
};

void PrintTo(const TPathLimitCase& c, std::ostream* os) {
    *os << c.Id;
}

std::string Repeat(const std::string& letter, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += letter;
    return text;
}

// A tree whose deepest entry lies `chars` characters down from the root folder `dest` (itself
// `destChars` characters long): groups of 60 characters, then the leaf, a file holding "ok" or
// an empty group. `path` receives the leaf's path as logged.
TEntry TreeToLength(const TPathLimitCase& c, const std::string& dest, std::size_t destChars,
                    std::size_t chars, bool leafIsGroup, std::string& path) {
    std::size_t left = chars - destChars; // each part costs its name and one separator
    std::vector<std::size_t> groups;
    while (left > 62) {
        groups.push_back(60);
        left -= 61;
    }
    const std::size_t leafChars = left - 1; // at most 61: one more still fits the name field
    TEntry entry = leafIsGroup ? Group(Repeat(c.StoredLetter, leafChars), {})
                               : Stored(Repeat(c.StoredLetter, leafChars), "ok");
    std::string below = "/" + Repeat(c.ShownLetter, leafChars);
    for (std::size_t n : groups) {
        entry = Group(Repeat(c.StoredLetter, n), {std::move(entry)});
        below = "/" + Repeat(c.ShownLetter, n) + below;
    }
    path = dest + NativePath(below);
    return Group("", {std::move(entry)});
}

class PathLimit : public testing::TestWithParam<std::tuple<TPathLimitCase, bool>> {};

TEST_P(PathLimit, A259CharacterPathIsWrittenA260CharacterOneIsNot) {
    const auto& [c, leafIsGroup] = GetParam();
    TTempDir dir;
    const std::string dest = dir / Repeat(c.DestLetter, c.DestChars);
    ASSERT_TRUE(std::all_of(dir.Path().begin(), dir.Path().end(),
                            [](unsigned char b) { return b < 0x80; }));
    const std::size_t destChars = dir.Path().size() + 1 + c.DestChars;
    for (std::size_t chars : {259u, 260u}) {
        SCOPED_TRACE(std::to_string(chars) + " characters");
        std::string path;
        const TEntry root = TreeToLength(c, dest, destChars, chars, leafIsGroup, path);
        if (c.DestLetter.size() > 1 || c.ShownLetter.size() > 1) {
            ASSERT_GT(path.size(), 259u); // more bytes than the limit's characters
        }
        const auto run = RunArchive(dir, BuildArchive(root).Bytes, dest);
        ASSERT_FALSE(run.Lines.empty());
        if (leafIsGroup) {
            // A folder past the limit is not made, and nothing is reported for it alone.
            EXPECT_EQ(run.Error, std::nullopt);
            EXPECT_EQ(IsDir(path), chars == 259);
            EXPECT_EQ(run.Lines.back(), "GRP : " + path);
        } else if (chars == 259) {
            EXPECT_EQ(run.Error, std::nullopt);
            EXPECT_EQ(Slurp(path), "ok");
            EXPECT_EQ(run.Lines.back(), "FILE: " + path);
        } else {
            EXPECT_EQ(run.Error, "Invalid filename");
            EXPECT_FALSE(Exists(path));
        }
    }
}

const TPathLimitCase PathLimitCases[] = {
    {"AsciiNamesBelowALongDestination", "d", 200, "f", "f"},
    {"CyrillicNames", "d", 3, "\xE6", "ж"},
    {"CyrillicDestination", "д", 100, "f", "f"},
    {"CyrillicDestinationAndNames", "д", 100, "\xE6", "ж"},
};

INSTANTIATE_TEST_SUITE_P(Rows, PathLimit,
                         testing::Combine(testing::ValuesIn(PathLimitCases), testing::Bool()),
                         [](const testing::TestParamInfo<PathLimit::ParamType>& info) {
                             return std::string(std::get<0>(info.param).Id) +
                                    (std::get<1>(info.param) ? "_Group" : "_File");
                         });

} // namespace
