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

} // namespace
