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

// Without "**", a path is selected exactly when the pattern matches it or the path of a group
// above it: the two matchers agree.
TEST(MatchPath, AgreesWithTheSelectionOnPatternsWithoutDoubleStars) {
    const char* patterns[] = {"a",   "a/b", "*",     "*/b",     "a/*",   "?/[bc]",
                              "a*b", "*/*", "a/b/c", "[!a]/b*", "\\*/b", "a/\\[x]"};
    const char* paths[] = {"a",   "b",     "a/b", "a/c",   "ab",  "axb/b",  "a/b/c",
                           "c/b", "c/bbb", "*/b", "a/[x]", "a/x", "a/b/c/d"};
    for (const char* pattern : patterns)
        for (const char* path : paths) {
            bool matched = false;
            const std::string whole = path;
            for (std::size_t cut = whole.find('/');; cut = whole.find('/', cut + 1)) {
                matched = matched || MatchPath(pattern, whole.substr(0, cut));
                if (cut == std::string::npos)
                    break;
            }
            EXPECT_EQ(matched, TPathSelection({pattern}).Judge(path) == TPathFit::Selected)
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
