// Case folding for searches that ignore case: Latin and Cyrillic letters, on code points and text.
#include "platform/CaseFold.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace dorvane;

namespace {

TEST(CaseFold, CapitalsBecomeSmallAndNothingElseChanges) {
    struct TCase {
        char32_t From;
        char32_t To;
    };
    const TCase cases[] = {
        {U'A', U'a'},   {U'Z', U'z'},   {U'@', U'@'},   {U'[', U'['},   {U'a', U'a'},
        {U'`', U'`'},   {U'0', U'0'},   {0xC0, 0xE0},   {0xC9, 0xE9},   {0xDE, 0xFE},
        {0xD7, 0xD7}, // the multiplication sign
        {0xDF, 0xDF},   {0xBF, 0xBF},   {0xE9, 0xE9},   {0xFF, 0xFF},   {0x3FF, 0x3FF},
        {0x400, 0x450}, {0x401, 0x451}, {0x40F, 0x45F}, {0x410, 0x430}, {0x42F, 0x44F},
        {0x430, 0x430}, {0x44F, 0x44F}, {0x450, 0x450}, {0x45F, 0x45F}, {0x460, 0x461},
        {0x461, 0x461}, {0x480, 0x481}, {0x481, 0x481}, {0x482, 0x482}, {0x488, 0x488},
        {0x489, 0x489}, {0x48A, 0x48B}, {0x490, 0x491}, {0x4BE, 0x4BF}, {0x4BF, 0x4BF},
        {0x4C0, 0x4CF}, {0x4C1, 0x4C2}, {0x4C2, 0x4C2}, {0x4CD, 0x4CE}, {0x4CE, 0x4CE},
        {0x4CF, 0x4CF}, {0x4D0, 0x4D1}, {0x4FE, 0x4FF}, {0x4FF, 0x4FF}, {0x500, 0x500},
        {0x391, 0x391}, // Greek is left as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(FoldCase(c.From)), static_cast<std::uint32_t>(c.To))
            << "U+" << std::hex << static_cast<std::uint32_t>(c.From);
}

// Matching a set of characters ignoring case tries only the code points below FoldedBelow.
TEST(CaseFold, NothingFromFoldedBelowOnChangesAndFoldingTwiceIsFoldingOnce) {
    const auto u = [](char32_t c) { return static_cast<std::uint32_t>(c); };
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= FoldedBelow)
            ASSERT_EQ(u(FoldCase(c)), u(c)) << "U+" << std::hex << u(c);
        else
            ASSERT_EQ(u(FoldCase(FoldCase(c))), u(FoldCase(c))) << "U+" << std::hex << u(c);
    }
}

TEST(CaseFold, FoldsTextAndKeepsBytesThatAreNoCharacter) {
    struct TCase {
        std::string From;
        std::string To;
    };
    const TCase cases[] = {
        {"", ""},
        {"Hello, WORLD 42", "hello, world 42"},
        {"ПрИвЕт Ёлка Ґанок", "привет ёлка ґанок"},
        {"ÉCOLE × Ñ", "école × ñ"},
        {"Ѣ Ӂ Ӏ", "ѣ ӂ ӏ"},
        {"A\xFF"
         "B",
         "a\xFF"
         "b"}, // a stray byte
        {"\xD0"
         "A",
         "\xD0"
         "a"},                                      // a sequence cut short
        {"\xC0\x81Z", "\xC0\x81z"},                 // an overlong one
        {"Z\xD0", "z\xD0"},                         // cut at the end
        {"\xF0\x9F\x98\x80X", "\xF0\x9F\x98\x80x"}, // beyond the first plane, kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Folded(c.From), c.To) << c.From;
        std::string out = "kept:";
        AppendFolded(c.From, out);
        EXPECT_EQ(out, "kept:" + c.To);
    }
}

} // namespace
