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
    };
    for (const auto& c : cases) {
        const TPathSelection selection(c.Paths);
        EXPECT_EQ(selection.Judge(c.Path), c.Fit)
            << c.Path << " against " << testing::PrintToString(c.Paths);
    }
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

} // namespace
