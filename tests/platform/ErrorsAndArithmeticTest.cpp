// Checked arithmetic, the system errors' texts and the errors' display text.
#include "platform/Checked.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"
#include "tests/support/RunHelpers.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace dorvane;
using dorvane::test::ErrorOf;

namespace {

// Feeds display texts, integers at their limits and errno values to the platform helpers and
// compares what comes back exactly. ErrorOf turns a raised error into its text and gives an empty
// string when nothing is raised, so one comparison covers both outcomes. The display text turns on
// the last byte: '5' (0x35) lies above '.' (0x2E) and gets a full stop, ')' (0x29) lies below and
// does not.
TEST(DisplayText, AddsFullStopOnlyAfterCharactersAboveDot) {
    const std::pair<std::string, std::string> cases[] = {
        {"File not found", "File not found."},
        {"I/O error 5", "I/O error 5."},
        {"Incomplete files: 3", "Incomplete files: 3."},
        {"Ends with a dot.", "Ends with a dot."},
        {"Ends with !", "Ends with !"},
        {"Ends with (x)", "Ends with (x)"},
        {"Ends with space ", "Ends with space "},
        {"", ""},
        {"Распаковка", "Распаковка."}, // UTF-8 bytes are above '.'
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(DisplayText(text), shown) << text;
}

TEST(CheckedArithmetic, RaisesTheRunErrorsAtTheirBounds) {
    // The sum is exactly the largest 32-bit value and passes; starting one higher, the same
    // addition would wrap to 0.
    EXPECT_EQ(CheckedAdd(0xFFFFFFFBu, 4), 0xFFFFFFFFu);
    EXPECT_EQ(ErrorOf([] { CheckedAdd(0xFFFFFFFCu, 4); }), "Integer overflow");
    EXPECT_EQ(CheckedBelow2G(0x7FFFFFFFu), 0x7FFFFFFFu);
    EXPECT_EQ(ErrorOf([] { CheckedBelow2G(0x80000000u); }), "Range check error");
    // The limit itself is allowed: slot 1000 of 1000 passes and 1001 is the first refused.
    EXPECT_EQ(ErrorOf([] { CheckedSlot(1001, 1000); }), "Range check error");
    EXPECT_EQ(ErrorOf([] { CheckedSlot(1000, 1000); }), "");
    // The bound is that of CheckedBelow2G but the text differs, so the two are not
    // interchangeable.
    EXPECT_EQ(ErrorOf([] { CheckedIoValue(0x80000000u); }), "I/O error 22");
    EXPECT_EQ(CheckedIoValue(0x7FFFFFFFu), 0x7FFFFFFFu);
}

TEST(SystemErrorText, MapsErrnoToTheRunTexts) {
    test::TTempDir dir;
    const std::string inExisting = dir / "missing.pkg";
    // Neither file exists. Only the first has an existing parent, and that alone decides between
    // the two texts for ENOENT.
    const std::string inMissing = dir / "nofolder/missing.pkg";
    // An errno with no text of its own shows its number, as EIO does with 5.
    const std::tuple<int, std::string, std::string> cases[] = {
        {ENOENT, inExisting, "File not found"},
        {ENOENT, inMissing, "Invalid filename"},
        {ENOENT, "", "Invalid filename"},
        // A relative name's parent is the working folder, which exists.
        {ENOENT, "no-such-file.pkg", "File not found"},
        {ENOTDIR, inExisting, "Invalid filename"},
        {ENAMETOOLONG, inExisting, "Invalid filename"},
        {EMFILE, inExisting, "Too many open files"},
        {ENFILE, inExisting, "Too many open files"},
        {EACCES, inExisting, "File access denied"},
        {EPERM, inExisting, "File access denied"},
        {EROFS, inExisting, "File access denied"},
        {EISDIR, inExisting, "File access denied"},
        {ETXTBSY, inExisting, "File access denied"},
        {EIO, inExisting, "I/O error 5"},
        {ENOSPC, inExisting, "I/O error 28"},
    };
    for (const auto& [err, path, text] : cases)
        EXPECT_EQ(SystemErrorText(err, path), text) << err << " " << path;
}

} // namespace
