// Selected paths: shell patterns matched name by name, and groups judged by place.
#include "archive/PathSelection.h"

#include <gtest/gtest.h>

using namespace dorvane;

namespace {

TEST(MatchName, MatchesAsTheShellDoes) {
    struct TCase {
        const char* Pattern;
        const char* Name;
        bool Matches;
    };
    const TCase cases[] = {
        {"a.txt", "a.txt", true},   {"a.txt", "a.tx", false},
        {"a.txt", "a.txtx", false}, {"*", "", true},
        {"*", ".hidden", true}, // a leading dot is any character
        {"*.txt", "a.b.txt", true}, {"*.txt", "a.txt.bak", false},
        {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},  {"**x", "yyx", true},
        {"?", "a", true},           {"?", "", false},
        {"?", "ab", false},         {"?", "Ж", true}, // one code point, two bytes
        {"??", "Ж", false},         {"Кор?алия", "Кордалия", true},
        {"К*я", "Кордалия", true},  {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},    {"[!a-c]x", "dx", true},
        {"[!a-c]x", "ax", false},   {"[^a-c]x", "ax", false},
        {"[^a-c]x", "zx", true},    {"[]a]", "]", true},
        {"[]a]", "a", true},        {"[]a]", "b", false},
        {"[!]]", "]", false},       {"[!]]", "x", true},
        {"[a-]", "-", true},        {"[А-Я]", "Ж", true}, // ranges over code points
        {"[А-Я]", "ж", false},      {"[ab", "[ab", true}, // never closed: an ordinary '['
        {"[ab", "a", false},        {"\\*", "*", true},
        {"\\*", "x", false},        {"\\?", "?", true},
        {"\\?", "a", false},        {"\\[a]", "[a]", true},
        {"\\[a]", "a", false},      {"[\\]]", "]", true},
        {"a\\", "a\\", true}, // a backslash that ends the pattern is itself
        {"\\a", "a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchName(c.Pattern, c.Name), c.Matches)
            << "pattern \"" << c.Pattern << "\", name \"" << c.Name << "\"";
}

TEST(PathSelection, JudgesAPathNameByName) {
    struct TCase {
        std::vector<std::string> Paths;
        const char* Path;
        TPathFit Fit;
    };
    const TCase cases[] = {
        {{}, "any/thing", TPathFit::Selected},
        {{"data/a.txt"}, "data/a.txt", TPathFit::Selected},
        {{"data/a.txt"}, "data", TPathFit::OnTheWay},
        {{"data/a.txt"}, "data/b.txt", TPathFit::Outside},
        {{"data/a.txt"}, "other", TPathFit::Outside},
        {{"data"}, "data/deep/x", TPathFit::Selected},
        {{"data/"}, "data/x", TPathFit::Selected}, // a trailing '/' is left out
        {{"data//"}, "data", TPathFit::Selected},
        {{"*"}, "a/b", TPathFit::Selected},
        {{"*/x"}, "a", TPathFit::OnTheWay},
        {{"*/x"}, "a/x", TPathFit::Selected},
        {{"*x"}, "a/x", TPathFit::Outside}, // '*' never crosses a '/'
        {{"a?b"}, "a/b", TPathFit::Outside},
        {{"a[/]b"}, "a/b", TPathFit::Outside},
        {{"a\\/b"}, "a/b", TPathFit::Outside},
        {{"g/*/f"}, "g/h", TPathFit::OnTheWay},
        {{"g/*/f"}, "g/h/f", TPathFit::Selected},
        {{"g/*/f"}, "g/h/e", TPathFit::Outside},
        {{"x", "g/h"}, "g", TPathFit::OnTheWay},
        {{"g/h", "g"}, "g", TPathFit::Selected},
        // Plain names are looked up, patterns matched: both kinds, side by side, the same way.
        {{"a\\*b"}, "a*b", TPathFit::Selected},
        {{"a\\*b"}, "axb", TPathFit::Outside},
        {{"a\\?"}, "a?", TPathFit::Selected},
        {{"d/x", "d/*.txt", "e/x"}, "d/x", TPathFit::Selected},
        {{"d/x", "d/*.txt", "e/x"}, "d/y.txt", TPathFit::Selected},
        {{"d/x", "d/*.txt", "e/x"}, "e/y.txt", TPathFit::Outside},
        {{"d/x", "*/x/z"}, "d/x/y", TPathFit::Selected},
        {{"e/x/z", "*/x/z"}, "d/x", TPathFit::OnTheWay},
        {{"e/x/z", "d/x"}, "e/x", TPathFit::OnTheWay},
        {{"Имена"}, "имена", TPathFit::Outside},
        {{"Ресурсы/Имена.txt"}, "Ресурсы/Имена.txt", TPathFit::Selected},
        // "**" as a whole name: any number of levels, none included, at the top, deep down or
        // in the middle; a group it matches takes everything below it.
        {{"**/*.txt"}, "readme.txt", TPathFit::Selected},
        {{"**/*.txt"}, "a/b/c.txt", TPathFit::Selected},
        {{"**/*.txt"}, "a/b", TPathFit::OnTheWay}, // anything may lie below
        {{"**/*.txt"}, "a/b.txt/c", TPathFit::Selected},
        {{"**/*.txt"}, "a/b.bin", TPathFit::OnTheWay},
        {{"data/**/x"}, "data/x", TPathFit::Selected},
        {{"data/**/x"}, "data/p/q/x", TPathFit::Selected},
        {{"data/**/x"}, "data/p/q/x/y", TPathFit::Selected},
        {{"data/**/x"}, "data/p", TPathFit::OnTheWay},
        {{"data/**/x"}, "data", TPathFit::OnTheWay},
        {{"data/**/x"}, "x", TPathFit::Outside},
        {{"data/**/x"}, "other/x", TPathFit::Outside},
        {{"data/**/x"}, "dat/p/x", TPathFit::Outside},
        {{"data/**"}, "data", TPathFit::Selected},
        {{"data/**"}, "data.bin", TPathFit::Outside},
        {{"**"}, "a", TPathFit::Selected},
        {{"**"}, "a/b/c", TPathFit::Selected},
        {{"**/**/x"}, "x", TPathFit::Selected},
        {{"**/x/**/y"}, "p/x/q/r/y", TPathFit::Selected},
        {{"**/x/**/y"}, "p/y/x", TPathFit::OnTheWay},
        {{"*/**/y"}, "y", TPathFit::OnTheWay}, // the '*' takes a name of its own
        {{"*/**/y"}, "p/y", TPathFit::Selected},
        {{"**/д?"}, "Папка/да", TPathFit::Selected},
        // Side by side with plain paths and patterns, each kind its own way.
        {{"d/x", "**/y"}, "d/x", TPathFit::Selected},
        {{"d/x", "**/y"}, "d/q/y", TPathFit::Selected},
        {{"d/x", "**/y"}, "e", TPathFit::OnTheWay},
        {{"d/x", "d/**/z"}, "d/q/z", TPathFit::Selected},
        {{"e/*/x", "d/**/z"}, "e/q", TPathFit::OnTheWay},
        {{"e/*/x", "d/**/z"}, "f", TPathFit::Outside},
        // Within a name "**" is a '*' like any other, and a backslash makes it plain.
        {{"a**/x"}, "a/b/x", TPathFit::Outside},
        {{"a**/x"}, "ab/x", TPathFit::Selected},
        {{"\\*\\*/x"}, "**/x", TPathFit::Selected},
        {{"\\*\\*/x"}, "a/x", TPathFit::Outside},
    };
    for (const auto& c : cases) {
        const TPathSelection selection(c.Paths);
        EXPECT_EQ(selection.Judge(c.Path), c.Fit)
            << c.Path << " against " << testing::PrintToString(c.Paths);
    }
}

// The ways a system reads the paths it is given: '\\' a separator, case ignored, or both.
const TPathRules Archive{}, Backslash{.BackslashSeparates = true}, AnyCase{.IgnoreCase = true},
    Windows{.BackslashSeparates = true, .IgnoreCase = true};

TEST(PathSelection, JudgesByTheRulesThePathsAreReadBy) {
    struct TCase {
        TPathRules Rules;
        std::vector<std::string> Paths;
        const char* Path;
        TPathFit Fit;
    };
    const TCase cases[] = {
        // '\\' between names, or making the next character literal.
        {Backslash, {"data\\units.txt"}, "data/units.txt", TPathFit::Selected},
        {Archive, {"data\\units.txt"}, "data/units.txt", TPathFit::Outside},
        {Archive, {"data\\units.txt"}, "dataunits.txt", TPathFit::Selected},
        {Backslash, {"data\\units.txt"}, "data", TPathFit::OnTheWay},
        {Backslash, {"data\\*.txt"}, "data/a.txt", TPathFit::Selected},
        {Backslash, {"data\\*.txt"}, "data/a.bin", TPathFit::Outside},
        {Backslash, {"data\\"}, "data/x", TPathFit::Selected}, // a trailing '\\' is left out
        {Backslash, {"data/x\\y"}, "data/x/y", TPathFit::Selected},
        {Backslash, {"*\\*.txt"}, "x/a.txt", TPathFit::Selected},
        // No escape: a literal '*' is written as a set.
        {Backslash, {"a\\*b"}, "a*b", TPathFit::Outside},
        {Backslash, {"a\\*b"}, "a/xb", TPathFit::Selected},
        {Backslash, {"[*].txt"}, "*.txt", TPathFit::Selected},
        {Backslash, {"[*].txt"}, "a.txt", TPathFit::Outside},
        {Backslash, {"Data\\A.txt"}, "data/a.txt", TPathFit::Outside}, // case still matters
        // Case ignored, on both sides, in plain names and patterns alike.
        {AnyCase, {"DATA/Units.TXT"}, "data/units.txt", TPathFit::Selected},
        {AnyCase, {"data/units.txt"}, "DATA/UNITS.TXT", TPathFit::Selected},
        {AnyCase, {"DATA/Units.TXT"}, "data/units.txf", TPathFit::Outside},
        {AnyCase, {"DATA/Units.TXT"}, "data", TPathFit::OnTheWay},
        {AnyCase, {"Ресурсы/ИМЕНА.txt"}, "ресурсы/Имена.txt", TPathFit::Selected},
        {AnyCase, {"Ёлка"}, "ёлка", TPathFit::Selected},
        {AnyCase, {"Ä"}, "ä", TPathFit::Selected},
        {AnyCase, {"ä"}, "Ä", TPathFit::Selected},
        {AnyCase, {"DATA/*.TXT"}, "data/a.txt", TPathFit::Selected},
        {AnyCase, {"a?c"}, "AbC", TPathFit::Selected},
        {AnyCase, {"\\A"}, "a", TPathFit::Selected},
        {AnyCase, {"x*"}, "yx", TPathFit::Outside},
        {AnyCase, {"d/x", "D/*.TXT"}, "d/Y.txt", TPathFit::Selected},
        {AnyCase, {"d/x", "D/*.TXT"}, "D/X", TPathFit::Selected},
        // A set holds its members whatever their case, ranges included.
        {AnyCase, {"[A-C]x"}, "bx", TPathFit::Selected},
        {AnyCase, {"[a-c]x"}, "BX", TPathFit::Selected},
        {AnyCase, {"[a-c]x"}, "dx", TPathFit::Outside},
        {AnyCase, {"[!a-c]x"}, "Bx", TPathFit::Outside},
        {AnyCase, {"[!A-C]x"}, "dx", TPathFit::Selected},
        {AnyCase, {"[А-Я]"}, "ж", TPathFit::Selected},
        {AnyCase, {"[Z-a]"}, "z", TPathFit::Selected}, // 'Z' is in the range, not only 'a'
        {AnyCase, {"[Z-a]"}, "A", TPathFit::Selected},
        {AnyCase, {"[Z-a]"}, "b", TPathFit::Outside},
        {Archive, {"[A-C]x"}, "bx", TPathFit::Outside},
        // Both, as on Windows.
        {Windows, {"DATA\\*.TXT"}, "data/units.txt", TPathFit::Selected},
        {Windows, {"DATA\\UNITS.TXT", "data\\other"}, "data/units.txt", TPathFit::Selected},
        {Windows, {"data\\UNITS.TXT"}, "Data/Other.txt", TPathFit::Outside},
        // An item's own name holding '\\' is written into folders there: it is judged by them,
        // as 'list' shows it and as its file lies.
        {Backslash, {"data\\units.txt"}, "data\\units.txt", TPathFit::Selected},
        {Backslash, {"data"}, "data\\units.txt", TPathFit::Selected},
        {Backslash, {"data\\*"}, "data\\x\\y", TPathFit::Selected},
        {Backslash, {"data\\units.txt\\x"}, "data\\units.txt", TPathFit::OnTheWay},
        {Backslash, {"*.txt"}, "data\\units.txt", TPathFit::Outside},
        {Backslash, {"data*"}, "data\\units.bin", TPathFit::Selected},
        {Backslash, {"*\\units.txt"}, "g/data\\units.txt", TPathFit::Outside},
        {Windows, {"DATA\\Units.TXT"}, "data\\units.txt", TPathFit::Selected},
        {Windows, {"*.TXT"}, "Data\\units.txt", TPathFit::Outside},
        {Archive, {"*.txt"}, "data\\units.txt", TPathFit::Selected},
        {AnyCase, {"data"}, "data\\units.txt", TPathFit::Outside},
        // "**" read by the same rules as every other name.
        {Windows, {"DATA\\**\\*.TXT"}, "data/x/y/units.txt", TPathFit::Selected},
        {Windows, {"DATA\\**\\*.TXT"}, "data/units.txt", TPathFit::Selected},
        {Windows, {"DATA\\**\\*.TXT"}, "other/units.txt", TPathFit::Outside},
        {Windows, {"**\\UNITS.TXT"}, "Data/Units.txt", TPathFit::Selected},
        {Windows, {"**\\units.txt"}, "data\\x\\UNITS.txt", TPathFit::Selected},
        {Windows, {"**\\[*].txt"}, "g/*.txt", TPathFit::Selected},
        {Windows, {"**\\[*].txt"}, "g/a.txt", TPathFit::OnTheWay},
        {Windows, {"data\\**"}, "DATA", TPathFit::Selected},
        {Backslash, {"**\\units.txt"}, "data/Units.txt", TPathFit::OnTheWay}, // case matters
        {Backslash, {"**\\units.txt"}, "data/x/units.txt", TPathFit::Selected},
        {AnyCase, {"**/UNITS.TXT"}, "data/x/units.txt", TPathFit::Selected},
        {AnyCase, {"**/UNITS.TXT"}, "data/x/units.bin", TPathFit::OnTheWay},
        // Without '\' between names, "**\\a.txt" is one name: its stars never cross a '/'.
        {Archive, {"**\\a.txt"}, "x/a.txt", TPathFit::Outside},
        {Archive, {"**\\a.txt"}, "xa.txt", TPathFit::Selected},
    };
    for (const auto& c : cases) {
        const TPathSelection selection(c.Paths, c.Rules);
        EXPECT_EQ(selection.Judge(c.Path), c.Fit)
            << c.Path << " against " << testing::PrintToString(c.Paths) << " by rules "
            << c.Rules.BackslashSeparates << c.Rules.IgnoreCase;
    }
}

// A path that selects nothing is told as the user wrote it.
TEST(PathSelection, UnmatchedPathsAreGivenAsWritten) {
    TPathSelection selection({"DATA\\Units.TXT", "Nothing\\Here", "data\\*.BIN"}, Windows);
    EXPECT_EQ(selection.Reach("data/units.txt"), TPathFit::Selected);
    EXPECT_EQ(selection.Unmatched(), (std::vector<std::string>{"Nothing\\Here", "data\\*.BIN"}));
    EXPECT_EQ(selection.Reach("data/x.bin"), TPathFit::Selected);
    EXPECT_EQ(selection.Unmatched(), (std::vector<std::string>{"Nothing\\Here"}));
}

// A path holding "**" is met where it selects an item, at whatever level, and told as written
// when nothing is.
TEST(PathSelection, PathsAcrossLevelsAreMetWhereTheySelect) {
    struct TCase {
        TPathRules Rules;
        std::vector<std::string> Reached;
        std::vector<std::string> Unmatched; // of the paths below
    };
    const std::vector<std::string> paths = {"**/*.txt", "data/**/x", "**", "**/none", "data/**"};
    const TCase cases[] = {
        {Archive, {}, paths},
        // "**" names the root: anything reached meets it.
        {Archive, {"a.bin"}, {"**/*.txt", "data/**/x", "**/none", "data/**"}},
        {Archive, {"readme.txt"}, {"data/**/x", "**/none", "data/**"}},
        {Archive, {"a/b/c.txt"}, {"data/**/x", "**/none", "data/**"}},
        {Archive, {"data"}, {"**/*.txt", "data/**/x", "**/none"}},
        {Archive, {"data/x"}, {"**/*.txt", "**/none"}},
        {Archive, {"data/p/q/x"}, {"**/*.txt", "**/none"}},
        {Archive, {"data/p/q/y"}, {"**/*.txt", "data/**/x", "**/none"}},
        {Archive, {"other/x"}, {"**/*.txt", "data/**/x", "**/none", "data/**"}},
        {Archive, {"Data/X.TXT"}, {"**/*.txt", "data/**/x", "**/none", "data/**"}}, // case
        {AnyCase, {"Data/X.TXT"}, {"data/**/x", "**/none"}},
        {Windows, {"Data/X"}, {"**/*.txt", "**/none"}},
        {Windows, {"DATA\\p\\X"}, {"**/*.txt", "**/none"}},
        {Windows, {"p/q/A.TXT"}, {"data/**/x", "**/none", "data/**"}},
        {Archive, {"a.txt", "data/x", "n/none"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Reached) + " by rules " +
                     std::to_string(c.Rules.BackslashSeparates) +
                     std::to_string(c.Rules.IgnoreCase));
        TPathSelection selection(paths, c.Rules);
        for (const std::string& path : c.Reached)
            EXPECT_EQ(selection.Reach(path), TPathFit::Selected) << path;
        EXPECT_EQ(selection.Unmatched(), c.Unmatched);
    }
    // Judging alone meets nothing.
    TPathSelection selection({"**/*.txt"});
    EXPECT_EQ(selection.Judge("a/b.txt"), TPathFit::Selected);
    EXPECT_EQ(selection.Unmatched(), std::vector<std::string>{"**/*.txt"});
}

TEST(PathSelection, ReachingAPathMeetsEveryPathThatSelectsIt) {
    TPathSelection selection({"g/*.txt", "nothing", "g", "g/a.txt", "g/b*"});
    EXPECT_EQ(selection.Unmatched(),
              (std::vector<std::string>{"g/*.txt", "nothing", "g", "g/a.txt", "g/b*"}));
    // Judging alone meets nothing.
    EXPECT_EQ(selection.Judge("g/a.txt"), TPathFit::Selected);
    EXPECT_EQ(selection.Unmatched().size(), 5u);
    EXPECT_EQ(selection.Reach("g"), TPathFit::Selected);
    EXPECT_EQ(selection.Unmatched(),
              (std::vector<std::string>{"g/*.txt", "nothing", "g/a.txt", "g/b*"}));
    EXPECT_EQ(selection.Reach("g/a.txt"), TPathFit::Selected);
    EXPECT_EQ(selection.Unmatched(), (std::vector<std::string>{"nothing", "g/b*"}));
    EXPECT_EQ(selection.Reach("h"), TPathFit::Outside);
    EXPECT_EQ(selection.Unmatched(), (std::vector<std::string>{"nothing", "g/b*"}));
}

// A group's place in the selection stands for its whole path: judging an item from it is judging
// its path from the root, whatever the names hold.
TEST(PathSelection, AGroupsPlaceJudgesAsItsWholePath) {
    TPathSelection selection({"g/a.txt", "g/*/c", "x", "g/h/d/e"});
    TSelectionPlace g, h;
    ASSERT_EQ(selection.Reach(selection.Root(), "g", &g), TPathFit::OnTheWay);
    ASSERT_EQ(selection.Reach(g, "h", &h), TPathFit::OnTheWay);
    EXPECT_EQ(selection.Judge(h, "c"), selection.Judge("g/h/c"));
    EXPECT_EQ(selection.Judge(h, "d/e"), TPathFit::Selected);
    EXPECT_EQ(selection.Judge(g, "h/d"), TPathFit::OnTheWay);
    EXPECT_EQ(selection.Reach(g, "a.txt"), TPathFit::Selected);
    EXPECT_EQ(selection.Reach(h, "c"), TPathFit::Selected);
    EXPECT_EQ(selection.Unmatched(), (std::vector<std::string>{"x", "g/h/d/e"}));
}

// A path holding "**" stands below a group by the states of its pattern alone: a group reached
// by other ways, at other depths, stands in the same place when those are the same, so that a
// pass over a catalogue can tell it has been there.
TEST(PathSelection, PlacesAcrossLevelsAreTheSameWhateverTheWay) {
    const TPathSelection selection({"**/x/*.txt", "g/a.txt"});
    TSelectionPlace g, p, q, gp, pq;
    ASSERT_EQ(selection.Judge(selection.Root(), "g", &g), TPathFit::OnTheWay);
    ASSERT_EQ(selection.Judge(selection.Root(), "p", &p), TPathFit::OnTheWay);
    ASSERT_EQ(selection.Judge(selection.Root(), "q", &q), TPathFit::OnTheWay);
    ASSERT_EQ(selection.Judge(g, "p", &gp), TPathFit::OnTheWay);
    ASSERT_EQ(selection.Judge(p, "q", &pq), TPathFit::OnTheWay);
    EXPECT_EQ(p, q);
    EXPECT_NE(g, p);  // "g/a.txt" goes on below "g" only
    EXPECT_NE(gp, p); // a level deeper
    EXPECT_EQ(gp, pq);
    // Where the pattern has gone further, the place is another.
    TSelectionPlace px, gpx, ppx;
    ASSERT_EQ(selection.Judge(p, "x", &px), TPathFit::OnTheWay);
    ASSERT_EQ(selection.Judge(gp, "x", &gpx), TPathFit::OnTheWay);
    ASSERT_EQ(selection.Judge(p, "p/x", &ppx), TPathFit::OnTheWay);
    EXPECT_NE(px, pq);
    EXPECT_EQ(gpx, ppx);
    // And each judges as its whole path.
    EXPECT_EQ(selection.Judge(px, "a.txt"), TPathFit::Selected);
    EXPECT_EQ(selection.Judge(px, "a.bin"), TPathFit::OnTheWay);
    EXPECT_EQ(selection.Judge(g, "a.txt"), TPathFit::Selected);
    EXPECT_EQ(selection.Judge(gp, "a.txt"), TPathFit::OnTheWay);
    EXPECT_EQ(selection.Judge(gp, "x/a.txt"), TPathFit::Selected);
}

// Whether a path opens a set no ']' closes, read by the rules as matching reads it.
TEST(PathSelection, APathLeavingASetOpenIsTold) {
    struct TCase {
        TPathRules Rules;
        const char* Path;
        bool Open;
    };
    const TCase cases[] = {
        {Archive, "[ab", true},
        {Archive, "a/[ab/c", true}, // in any name
        {Archive, "a/b/x[", true},
        {Archive, "**/[ab", true},
        {Archive, "[ab]", false},
        {Archive, "a/[b]/c", false},
        {Archive, "[a/b]", true}, // a set never crosses a '/'
        {Archive, "[]", true},    // the first ']' is one of the set
        {Archive, "[]]", false},
        {Archive, "[!]", true},
        {Archive, "[^]", true},
        {Archive, "[!]]", false},
        {Archive, "[a-]", false},
        {Archive, "[[]", false},
        {Archive, "x[a[b]", false}, // a '[' within a set is one of it
        {Archive, "[a][b", true},   // a second set, never closed
        {Archive, "\\[ab", false},  // a literal '['
        {Archive, "a\\[b/c", false},
        {Archive, "[\\]", true}, // the ']' made literal is one of the set
        {Archive, "[\\]]", false},
        {Archive, "[a\\", true},
        {Archive, "a]b", false},
        {Archive, "**/*.txt", false},
        {Archive, "plain/name", false},
        {Windows, "[[]", false},
        {Windows, "data\\[[].txt", false},
        {Windows, "\\[ab", true}, // a separator, then a set
        {Windows, "data\\[ab]\\[x", true},
        {Windows, "[a\\b]", true},
        {Windows, "[*].txt", false},
        {AnyCase, "[A-Z", true},
        {AnyCase, "[A-Z]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeavesASetOpen(c.Path, c.Rules), c.Open)
            << c.Path << " by rules " << c.Rules.BackslashSeparates << c.Rules.IgnoreCase;
}

TEST(MatchPath, MatchesTheWholePathNameByName) {
    struct TCase {
        const char* Pattern;
        const char* Path;
        bool Matches;
    };
    const TCase cases[] = {
        {"a/b", "a/b", true},
        {"a/b", "a", false}, // the whole path, not the start of it
        {"a", "a/b", false},
        {"a/", "a", true}, // a trailing '/' is left out
        {"*/x", "a/x", true},
        {"*/x", "a/b/x", false}, // '*' never crosses a '/'
        {"*x", "a/x", false},
        {"a?b", "a/b", false},
        {"a\\/b", "a/b", false},
        {"К*/*.тхт", "Книги/том.тхт", true},
        {"К*/*.тхт", "книги/том.тхт", false},
        // "**" as a whole name: any number of names, none included.
        {"**/*.txt", "a.txt", true},
        {"**/*.txt", "x/y/a.txt", true},
        {"**/*.txt", "x/y/a.bin", false},
        {"**/*.txt", "a.txt/b", false},
        {"**", "a/b/c", true},
        {"a/**", "a", true},
        {"a/**", "a/b/c", true},
        {"a/**", "b/a", false},
        {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/y/b", true},
        {"a/**/b", "a/x/y/c", false},
        {"a/**/b", "x/a/b", false},
        {"a/**/b/**/c", "a/b/c", true},
        {"a/**/b/**/c", "a/q/b/r/s/c", true},
        {"a/**/b/**/c", "a/c", false},
        {"a/**/b/**/c", "a/c/b", false},
        {"**/**/x", "x", true},
        {"**/**/x", "p/q/x", true},
        {"**/x/**", "p/x", true},
        {"**/x/**", "p/y", false},
        {"**/д?", "Папка/да", true},
        // Within a name "**" is a '*' like any other, and a '\' makes it plain.
        {"a**/x", "ab/x", true},
        {"a**/x", "a/b/x", false},
        {"\\*\\*/x", "**/x", true},
        {"\\*\\*/x", "a/x", false},
        {"*\\*/x", "a/x", false},
        // A '[' never closed is an ordinary character, as in a name.
        {"[ab", "[ab", true},
        {"[ab", "a", false},
        {"**/[ab", "q/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchPath(c.Pattern, c.Path), c.Matches)
            << "pattern \"" << c.Pattern << "\", path \"" << c.Path << "\"";
}

TEST(MatchPath, MatchesByTheRulesThePatternIsReadBy) {
    struct TCase {
        TPathRules Rules;
        const char* Pattern;
        const char* Path;
        bool Matches;
    };
    const TCase cases[] = {
        {Backslash, "a\\b", "a/b", true},
        {Archive, "a\\b", "a/b", false},
        {Archive, "a\\b", "ab", true},
        {Backslash, "a\\", "a", true},
        {Backslash, "**\\x", "p/q/x", true},
        {Backslash, "[?]", "?", true},
        {Backslash, "[?]", "a", false},
        {AnyCase, "Имена", "имена", true},
        {AnyCase, "Имена", "имена/x", false},
        {AnyCase, "**/*.TXT", "A/b.txt", true},
        {Windows, "DATA\\**\\*.TXT", "data/x/y/a.txt", true},
        {Windows, "DATA\\**\\*.TXT", "data/x/y/a.bin", false},
        {Windows, "DATA\\*.TXT", "data\\a.txt", true},
        {Backslash, "*.txt", "data\\a.txt", false},
        {Backslash, "**\\a.txt", "x/y\\a.txt", true},
        {Archive, "*.txt", "data\\a.txt", true},
        {Archive, "Имена", "имена", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchPath(c.Pattern, c.Path, c.Rules), c.Matches)
            << "pattern \"" << c.Pattern << "\", path \"" << c.Path << "\"";
        // A tree's walk steps a name at a time.
        const TPathPattern pattern(c.Pattern, c.Rules);
        TPathPattern::TStates states = pattern.Start(), next;
        pattern.Step(states, c.Path, next);
        EXPECT_EQ(pattern.Matches(next), c.Matches) << c.Pattern << " stepped over " << c.Path;
    }
}

// Whether `pattern` matches `path` or the path of a group above it, matched whole each time.
bool MatchesOrAGroupAbove(const char* pattern, const std::string& path) {
    for (std::size_t cut = path.find('/');; cut = path.find('/', cut + 1)) {
        if (MatchPath(pattern, path.substr(0, cut)))
            return true;
        if (cut == std::string::npos)
            return false;
    }
}

// Without "**", a path is selected exactly when the pattern matches it or the path of a group
// above it: the two matchers agree.
TEST(MatchPath, AgreesWithTheSelectionOnPatternsWithoutDoubleStars) {
    const char* patterns[] = {"a",   "a/b", "*",     "*/b",     "a/*",   "?/[bc]",
                              "a*b", "*/*", "a/b/c", "[!a]/b*", "\\*/b", "a/\\[x]"};
    const char* paths[] = {"a",   "b",     "a/b", "a/c",   "ab",  "axb/b",  "a/b/c",
                           "c/b", "c/bbb", "*/b", "a/[x]", "a/x", "a/b/c/d"};
    for (const char* pattern : patterns)
        for (const char* path : paths) {
            const bool matched = MatchesOrAGroupAbove(pattern, path);
            EXPECT_EQ(matched, TPathSelection({pattern}).Judge(path) == TPathFit::Selected)
                << "pattern \"" << pattern << "\", path \"" << path << "\"";
        }
}

// With "**" too, a path is selected exactly when the pattern matches it or the path of a group
// above it: the selection's states agree with the whole path matched at once.
TEST(MatchPath, AgreesWithTheSelectionOnPatternsAcrossLevels) {
    const char* patterns[] = {"**",     "**/b",    "a/**",      "a/**/c",  "**/a/**/c",
                              "*/**/b", "**/**/c", "**/?/b",    "**/[bc]", "a/**/*",
                              "**/x",   "b/**/b",  "**/a/b/c/d"};
    const char* paths[] = {"a",     "b",     "a/b",   "a/c",     "ab",      "a/b/c", "c/b",
                           "a/x/c", "b/a/b", "q/a/c", "b/b/b/b", "a/b/c/d", "x/a/b"};
    for (const char* pattern : patterns)
        for (const char* path : paths) {
            const bool matched = MatchesOrAGroupAbove(pattern, path);
            EXPECT_EQ(matched, TPathSelection({pattern}).Judge(path) == TPathFit::Selected)
                << "pattern \"" << pattern << "\", path \"" << path << "\"";
            // Alongside a plain path that selects nothing here.
            EXPECT_EQ(matched, TPathSelection({"zz/y", pattern}).Judge(path) == TPathFit::Selected)
                << "pattern \"" << pattern << "\", path \"" << path << "\"";
        }
}

// A tree's walk steps each entry's name from its group's states: a name holding '/' goes down
// as many levels as it has names, as it does on the walk.
TEST(PathPattern, StepsANameHoldingSlashesAsItsLevels) {
    struct TCase {
        const char* Pattern;
        const char* Group; // stepped name by name
        const char* Name;  // stepped at once
        bool Matches;
    };
    const TCase cases[] = {
        {"**/*.txt", "g", "x/a.txt", true}, {"g/x/a.txt", "g", "x/a.txt", true},
        {"g/*.txt", "g", "x/a.txt", false}, {"*/*/*", "", "g/x/a", true},
        {"g/**/a", "g/h", "a", true},       {"g/**/a", "g/h", "b/c", false},
        {"x/a", "g", "x/a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Pattern) + " at " + c.Group + " + " + c.Name);
        const TPathPattern pattern(c.Pattern);
        TPathPattern::TStates states = pattern.Start(), next;
        for (std::string_view group = c.Group; !group.empty();) {
            const std::size_t cut = group.find('/');
            pattern.Step(states, group.substr(0, cut), next);
            states.swap(next);
            group = cut == std::string_view::npos ? "" : group.substr(cut + 1);
        }
        pattern.Step(states, c.Name, next);
        EXPECT_EQ(pattern.Matches(next), c.Matches);
        const std::string whole = *c.Group ? std::string(c.Group) + "/" + c.Name : c.Name;
        EXPECT_EQ(MatchPath(c.Pattern, whole), c.Matches);
    }
}

// Once no state is left nothing below can match, which lets a tree's walk step over a group.
TEST(PathPattern, NoStatesLeftWhenNothingBelowCanMatch) {
    const TPathPattern pattern("a/*/c");
    TPathPattern::TStates b, after;
    pattern.Step(pattern.Start(), "b", b);
    EXPECT_TRUE(b.empty());
    pattern.Step(b, "c", after);
    EXPECT_TRUE(after.empty());
    TPathPattern::TStates a;
    pattern.Step(pattern.Start(), "a", a);
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(pattern.Matches(a));
    const TPathPattern any("**");
    TPathPattern::TStates deep = any.Start(), next;
    EXPECT_TRUE(any.Matches(deep));
    for (const char* name : {"x", "y", "z"}) {
        any.Step(deep, name, next);
        deep.swap(next);
        EXPECT_TRUE(any.Matches(deep));
    }
}

} // namespace
