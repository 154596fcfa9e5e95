// Paths taken apart and joined, archive names decoded, folders made.
#include "platform/AnsiNames.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"
#include "tests/support/RunHelpers.h"
#include "tests/support/TempDir.h"
#include "tests/support/Windows1251.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace dorvane;
using dorvane::test::ErrorOf;
using dorvane::test::IsDir;
using dorvane::test::NativePath;
using dorvane::test::TTempDir;

namespace {

// Checks the steps a name passes through on its way to disk: paths are joined and split, tested
// for parent references and length, archive bytes are decoded to UTF-8, and folders are made. The
// path and decoder tests work on strings alone, while the folder test acts in a temporary folder.
// Failures are compared by the text of the error raised.
TEST(Paths, JoinAddsOneSeparatorAndNothingElse) {
    EXPECT_EQ(JoinPath(NativePath("/tmp/x"), "a.txt"), NativePath("/tmp/x/a.txt"));
    EXPECT_EQ(JoinPath(NativePath("/tmp/x/"), "a.txt"), NativePath("/tmp/x//a.txt"));
    EXPECT_EQ(JoinPath(NativePath("/tmp/x"), ""), NativePath("/tmp/x/"));
}

TEST(Paths, NamePartAndContainingFolder) {
    EXPECT_EQ(FileNamePart(NativePath("/a/b/rus.dat")), "rus.dat");
    EXPECT_EQ(FileNamePart("rus.dat"), "rus.dat");
    EXPECT_EQ(ParentPart(NativePath("/a/b/rus.dat")), NativePath("/a/b"));
    EXPECT_EQ(ContainingFolder(NativePath("a/b/rus.dat")), NativePath("a/b"));
    // A bare name lies in the working folder, hence the dot; an empty path stays empty, so it is
    // not mistaken for that folder.
    EXPECT_EQ(ContainingFolder("rus.dat"), ".");
    EXPECT_EQ(ContainingFolder(""), "");
}

TEST(Paths, DotDotComponentsAreFoundWithEitherSeparator) {
    // Only a component that is exactly two dots counts, so "..a" and "..." pass. The backslash
    // separates on every platform.
    const std::pair<const char*, bool> cases[] = {
        {"..", true},   {"../x", true},   {"a/../b", true},     {"a\\..\\b", true}, {"..\\x", true},
        {"a/..", true}, {"...", false},   {"..a", false},       {"a..b", false},    {".", false},
        {"", false},    {"a/./b", false}, {"/abs/path", false}, {"x/..y/", false},
    };
    for (const auto& [name, dotdot] : cases)
        EXPECT_EQ(HasDotDotComponent(name), dotdot) << name;
}

TEST(Paths, LimitIs259CharactersNotBytes) {
    // One-byte letters, and Cyrillic ones of two bytes each: a path of 259 characters passes
    // however many bytes it takes, one of 260 does not.
    for (const std::string letter : {"a", "ж"}) {
        SCOPED_TRACE(letter);
        // The slash and 258 letters make 259 characters: 259 bytes for the Latin letter, but 1 + 2
        // * 258 = 517 for the Cyrillic one.
        std::string at259 = "/";
        for (int i = 0; i < 258; ++i)
            at259 += letter;
        EXPECT_EQ(PathChars(at259), 259u);
        EXPECT_EQ(ErrorOf([&] { CheckPathLength(at259); }), "");
        EXPECT_EQ(ErrorOf([&] { CheckPathLength(at259 + letter); }), "Invalid filename");
    }
}

TEST(AnsiNames, DecodesWindows1251ToUtf8) {
    TAnsiDecoder decoder;
    auto decode = [&](const std::string& bytes) {
        return decoder.Decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    };
    EXPECT_EQ(decode("plain.txt"), "plain.txt");
    EXPECT_EQ(decode("\xCA\xEE\xF0\xE4\xE0\xEB\xE8\xFF"), "Кордалия");
    EXPECT_EQ(decode("\xA8\xB8\xB9"), "Ёё№");
    EXPECT_EQ(decode("a\x98z"), "a\xEF\xBF\xBDz"); // the code page's one undefined byte
    // Each 0xFF becomes a two-byte character, so 63 bytes grow to 126: output room sized by the
    // input's length would be too small.
    EXPECT_EQ(decode(std::string(63, '\xFF')).size(), 63u * 2);
}

TEST(AnsiNames, EveryByteOfTheUpperHalfIsItsOwnCharacter) {
    TAnsiDecoder decoder;
    auto decode = [&](const std::string& bytes) {
        return decoder.Decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    };
    std::string all, allShown;
    for (int i = 0; i < 128; ++i) {
        const std::string byte(1, static_cast<char>(0x80 + i));
        // The expected text comes from the tests' own table, where index i stands for byte 0x80 +
        // i, and not from the decoder under test.
        const std::string shown = dorvane::test::Utf8Of(dorvane::test::Windows1251Upper[i]);
        SCOPED_TRACE("byte " + std::to_string(0x80 + i));
        EXPECT_EQ(decode(byte), shown);                                 // alone
        EXPECT_EQ(decode("a" + byte + "z.txt"), "a" + shown + "z.txt"); // beside ASCII
        EXPECT_EQ(decode(byte + byte), shown + shown);
        all += byte;
        allShown += shown;
    }
    // All of them in one run of bytes: more than the decoder's room for one pass.
    EXPECT_EQ(decode(all), allShown);
    // The leading letter shifts the run by one byte, so a split between passes falls beside
    // different characters than before.
    EXPECT_EQ(decode("x" + all + "y"), "x" + allShown + "y");
}

TEST(Folders, CreatesParentsAndLeavesFailuresForTheFirstWrite) {
    TTempDir dir;
    ForceDirectories(dir / "a/b/c");
    EXPECT_TRUE(IsDir(dir / "a/b/c"));
    ForceDirectories(dir / "a/b/c"); // existing: no error
    ForceDirectories(dir / "t/");    // one trailing separator is dropped
    EXPECT_TRUE(IsDir(dir / "t"));

    std::ofstream(dir / "file") << "x";
    EXPECT_NO_THROW(ForceDirectories(dir / "file/sub")); // cannot be made: not reported here
    // Silence above does not mean success: a caller learns of the failure only when it tries to
    // write there.
    EXPECT_FALSE(IsDir(dir / "file/sub"));

    // The empty path is the exception: it raises at once.
    try {
        ForceDirectories("");
        FAIL() << "an empty folder path must fail";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), "Unable to create directory");
    }
    // Dropping the root's one trailing separator leaves nothing, yet it must not be taken for the
    // empty path refused above.
    EXPECT_NO_THROW(ForceDirectories("/"));
}

} // namespace
