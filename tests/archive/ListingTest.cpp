// The archive listing: the catalogue shown line by line, nothing written.
#include "archive/ArchiveListing.h"
#include "tests/support/RunHelpers.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// The offset an item's record holds (a group's header position or a data block's).
std::uint32_t RecordOffset(const TArchive& a, const std::string& place) {
    // RecordAt is where the record starts in the archive's bytes and RecOffset is the field's
    // place within it; at() throws for a place the archive does not have.
    const std::size_t at = a.Places.at(place).RecordAt + RecOffset;
    // Little-endian, lowest byte first: 10 02 00 00 gives 0x210. Each byte is widened to unsigned
    // before the shift, so a top byte of 0x80 or more never passes through a signed int.
    return std::uint32_t(a.Bytes[at]) | std::uint32_t(a.Bytes[at + 1]) << 8 |
           std::uint32_t(a.Bytes[at + 2]) << 16 | std::uint32_t(a.Bytes[at + 3]) << 24;
}

// One expected line: its tag, the size shown ("-" for groups), the entry it is for (a key of
// TArchive::Places) and the path as shown.
struct TExpected {
    // Four characters wide, so "GRP " brings its own trailing space and its lines show two spaces
    // before the path.
    const char* Tag;
    // Text rather than a number because of the "-"; used in the long form only.
    const char* Size;
    std::string Place;
    std::string Shown;
};

// Builds the line from the record's bytes, so a case need not spell out addresses. The short form
// is tag and path, "FILE a.txt"; the long form puts size and address between them, as in "FILE 1
// 00000002 wraps".
std::string ListingLine(const TArchive& a, const TExpected& e, bool longForm) {
    std::string line = std::string(e.Tag) + " ";
    if (longForm) {
        char hex[16];
        // The sum is unsigned 32-bit and wraps like the listing's own: 0xFFFFFFFE + 4 shows as
        // 00000002. Eight digits and the terminator fit well within the buffer.
        std::snprintf(hex, sizeof hex, "%08X",
                      static_cast<unsigned>(RecordOffset(a, e.Place) + 4u));
        line += std::string(e.Size) + " " + hex + " ";
    }
    return line + e.Shown;
}

struct TListed {
    std::optional<std::string> Error;
    // Written test::Lines because the member bears the type's own name and would otherwise clash
    // with it.
    test::Lines Lines;
};

TListed List(const TTempDir& dir, const TBytes& archive, TFakeOps& ops, bool longForm) {
    WriteFile(dir / "in.pkg", archive);
    TListed listed;
    const THangGuard guard("the listing");
    listed.Error = RunGuarded([&] {
        ListArchive(dir / "in.pkg", ops, longForm ? TListingForm::Long : TListingForm::Lines);
    });
    listed.Lines = ops.Lines;
    return listed;
}

// The entries ListEntries hands on, and the error that ended it.
struct TEntries {
    // nullopt when the walk ended without an error, which includes one that was stopped.
    std::optional<std::string> Error;
    std::vector<TListedEntry> Entries;
};

TEntries Entries(const TTempDir& dir, const TBytes& archive, TFakeOps& ops) {
    WriteFile(dir / "in.pkg", archive);
    TEntries listed;
    const THangGuard guard("the listing's entries");
    listed.Error = RunGuarded([&] {
        // Entries are copied as they are handed over, so the ones met before an error stay in the
        // result.
        ListEntries(
            dir / "in.pkg", [&](const TListedEntry& e) { listed.Entries.push_back(e); }, ops);
    });
    return listed;
}

// Like RecordOffset, but for whichever word of the record starts at `field`, such as RecSize. It
// reads what the archive really holds, so a size or offset overridden in the entry is seen as
// written.
std::uint32_t RecordWord(const TArchive& a, const std::string& place, std::size_t field) {
    const std::size_t at = a.Places.at(place).RecordAt + field;
    return std::uint32_t(a.Bytes[at]) | std::uint32_t(a.Bytes[at + 1]) << 8 |
           std::uint32_t(a.Bytes[at + 2]) << 16 | std::uint32_t(a.Bytes[at + 3]) << 24;
}

// Every entry as the walk meets it, with what its record says; the lines are made of the same.
TEST(ArchiveListing, EntriesCarryEachRecordInWalkOrder) {
    TEntry sized = Group("sized", {Stored("in", "1"), Group("deeper", {Stored("d", "dd")})});
    sized.Size = 77; // a group's size word is handed on, though no line shows it
    TEntry wraps = Stored("wraps", "w");
    // Too high to unpack, yet no error here: the listing shows where an item's data should be but
    // does not read it.
    wraps.Offset = 0xFFFFFFFE;
    const TArchive archive = BuildArchive(
        Group("", {Stored("a.txt", "alpha"),
                   Group("data", {Compressed("b.bin", TextData(3000)), OtherKind("odd", 9),
                                  Group("empty", {}), Stored("c", "cc")}),
                   sized, Stored("../x", "1"), Group("g/..", {Stored("in", "1")}),
                   Group(AnsiName("Папка"), {Stored(AnsiName("Файл.txt"), "ф")}),
                   Stored("dir/inner.txt", "x"), Stored("tab\tname", "t"), wraps}));
    struct TExpectedEntry {
        // Holds the name in the archive's own encoding, while Path holds the text handed on; the
        // two differ for the Cyrillic names.
        std::string Place; // the key of TArchive::Places
        std::string Path;
        // Counts the groups entered below the root, not the separators in the path:
        // "dir/inner.txt" is a single item of the root and has depth 0.
        std::uint32_t Depth;
        TListedKind Kind;
        // Kept apart from Kind because a skipped entry may be either: "../x" is an item and "g/.."
        // a group, both K::Skipped.
        bool Group;
    };
    using K = TListedKind;
    // Depth first: a group comes before its contents, and its contents before its next sibling, so
    // "data/c" follows "data/empty". The "in" of "g/.." has no row, since a skipped group is not
    // entered.
    const TExpectedEntry expected[] = {
        {"a.txt", "a.txt", 0, K::Stored, false},
        {"data", "data", 0, K::Group, true},
        {"data/b.bin", "data/b.bin", 1, K::Compressed, false},
        {"data/odd", "data/odd", 1, K::Unknown, false},
        {"data/empty", "data/empty", 1, K::Group, true},
        {"data/c", "data/c", 1, K::Stored, false},
        {"sized", "sized", 0, K::Group, true},
        {"sized/in", "sized/in", 1, K::Stored, false},
        {"sized/deeper", "sized/deeper", 1, K::Group, true},
        {"sized/deeper/d", "sized/deeper/d", 2, K::Stored, false},
        {"../x", "../x", 0, K::Skipped, false},
        {"g/..", "g/..", 0, K::Skipped, true},
        {AnsiName("Папка"), "Папка", 0, K::Group, true},
        {AnsiName("Папка") + "/" + AnsiName("Файл.txt"), "Папка/Файл.txt", 1, K::Stored, false},
        {"dir/inner.txt", "dir/inner.txt", 0, K::Stored, false},
        {"tab\tname", "tab\tname", 0, K::Stored, false}, // exact, not as shown
        {"wraps", "wraps", 0, K::Stored, false},
    };
    TTempDir dir;
    TFakeOps ops;
    const TEntries listed = Entries(dir, archive.Bytes, ops);
    EXPECT_EQ(listed.Error, std::nullopt);
    // An ASSERT, because the loop below indexes `expected` by the position in the other list.
    ASSERT_EQ(listed.Entries.size(), std::size(expected));
    for (std::size_t i = 0; i < listed.Entries.size(); ++i) {
        const TListedEntry& got = listed.Entries[i];
        const TExpectedEntry& want = expected[i];
        SCOPED_TRACE(want.Path);
        EXPECT_EQ(got.Path, want.Path);
        EXPECT_EQ(got.Depth, want.Depth);
        EXPECT_EQ(got.Kind, want.Kind);
        EXPECT_EQ(got.Group, want.Group);
        EXPECT_EQ(got.Size, RecordWord(archive, want.Place, RecSize));
        EXPECT_EQ(got.Offset, RecordWord(archive, want.Place, RecOffset));
        EXPECT_EQ(got.Address, got.Offset + 4u);
    }
    // Entry 6 is "sized", counted from 0 in the table above.
    EXPECT_EQ(listed.Entries[6].Size, 77u);
    EXPECT_EQ(listed.Entries.back().Address, 2u); // an item's address wraps
    EXPECT_TRUE(ops.Lines.empty());               // the entries are not logged
}

TEST(ArchiveListing, ShowsEveryGroupAndItemInWalkOrder) {
    struct TCase {
        const char* Name;
        TEntry Root;
        std::vector<TExpected> Lines;
    };
    // The sizes are those the records claim, also for items that are passed over: ".." still shows
    // 2. A skipped group keeps the "-" and the closing "/" of a group, and control characters turn
    // into "?" in the path shown.
    const TCase cases[] = {
        {"nested groups of every kind",
         Group("", {Stored("a.txt", "alpha"),
                    Group("data", {Compressed("b.bin", TextData(3000)), OtherKind("odd", 9),
                                   Group("empty", {}), Stored("c", "cc")}),
                    Stored("z", "")}),
         {{"FILE", "5", "a.txt", "a.txt"},
          {"GRP ", "-", "data", "data/"},
          {"ZL02", "3000", "data/b.bin", "data/b.bin"},
          {"KIND", "0", "data/odd", "data/odd"},
          {"GRP ", "-", "data/empty", "data/empty/"},
          {"FILE", "2", "data/c", "data/c"},
          {"FILE", "0", "z", "z"}}},
        {"names with \"..\" are passed over and not entered",
         Group("", {Stored("../x", "1"), Group("g/..", {Stored("in", "1")}), Stored("..", "22"),
                    Stored("fine", "f")}),
         {{"SKIP", "1", "../x", "../x"},
          {"SKIP", "-", "g/..", "g/../"},
          {"SKIP", "2", "..", ".."},
          {"FILE", "1", "fine", "fine"}}},
        {"separators and control characters inside names",
         Group("", {Stored("dir/inner.txt", "x"), Group("tab\tg", {Stored("bell\x07", "12")})}),
         {{"FILE", "1", "dir/inner.txt", "dir/inner.txt"},
          {"GRP ", "-", "tab\tg", "tab?g/"},
          {"FILE", "2", "tab\tg/bell\x07", "tab?g/bell?"}}},
        {"an empty root", Group("", {}), {}},
    };
    for (const auto& c : cases)
        for (const bool longForm : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (longForm ? ", long" : ""));
            TTempDir dir;
            TFakeOps ops;
            // Kept as a TArchive, not just its bytes, because ListingLine looks up each place's
            // record in it.
            const TArchive archive = BuildArchive(c.Root);
            const TListed listed = List(dir, archive.Bytes, ops, longForm);
            EXPECT_EQ(listed.Error, std::nullopt);
            Lines expected;
            for (const TExpected& e : c.Lines)
                expected.push_back(ListingLine(archive, e, longForm));
            EXPECT_EQ(listed.Lines, expected);
            // Nothing is written beside the archive.
            EXPECT_EQ(ListDir(dir.Path()), Lines{"in.pkg"});
        }
}

// The address a line shows: a group's is the position of its header plus 4, an item's that of
// its data block plus 4, wrapping past 2^32 where the walk would never read it.
TEST(ArchiveListing, LongLinesShowTheAddressesInFull) {
    TEntry wraps = Stored("wraps", "w");
    wraps.Offset = 0xFFFFFFFE;
    TEntry hi = Stored("hi", "h");
    hi.Offset = 0x7FFFABCD;
    // The name must be one that is skipped: entering a group at such an offset would end the
    // listing with "Integer overflow" before its line.
    TEntry up = Group("../up", {});
    up.Offset = 0xFFFFFFFD;
    const TArchive archive = BuildArchive(Group("", {wraps, hi, up}));
    TTempDir dir;
    TFakeOps ops;
    const TListed listed = List(dir, archive.Bytes, ops, true);
    EXPECT_EQ(listed.Error, std::nullopt);
    // By hand: 0xFFFFFFFE + 4 wraps to 2, 0x7FFFABCD + 4 is 0x7FFFABD1 and 0xFFFFFFFD + 4 wraps to
    // 1.
    EXPECT_EQ(listed.Lines,
              (Lines{"FILE 1 00000002 wraps", "FILE 1 7FFFABD1 hi", "SKIP - 00000001 ../up/"}));
}

// The listing reads the catalogue exactly as an unpacking run does, so a damaged one ends both
// with the same error, after the same lines for what came before.
TEST(ArchiveListing, DamagedCataloguesEndAsTheUnpackingRunEnds) {
    // Built anew for each case, as each damages its own copy. The undamaged walk gives four lines:
    // a, sub, sub/b, sub/deep.
    const auto sample = [] {
        return BuildArchive(Group(
            "", {Stored("a", "alpha"), Group("sub", {Stored("b", "beta"), Group("deep", {})})}));
    };
    struct TCase {
        const char* Name;
        std::function<TBytes()> Make;
        std::string Error;
        // Tells where the walk fails. A group's address is worked out before its line, so an
        // overflow there hides the line; its header is read after the line, so a bad header leaves
        // it shown.
        std::size_t LinesBefore; // listing lines before the error
    };
    const TCase cases[] = {
        {"cut inside the root's records",
         [&] {
             auto a = sample();
             // Leaves the root's header, the whole record of "a" and 100 bytes of the next. Still
             // no line is expected: a group's records are all read before the first one is shown.
             a.Bytes.resize(4 + 12 + ItemRecordSize + 100);
             return a.Bytes;
         },
         "Read beyond end of file", 0},
        {"cut inside a sub-group's header",
         [&] {
             auto a = sample();
             // Five of the header's twelve bytes remain; "a" and "sub" are already listed by then.
             a.Bytes.resize(a.Places["sub"].DataAt + 5);
             return a.Bytes;
         },
         "Read beyond end of file", 2},
        {"root word past the end",
         [&] {
             auto a = sample();
             // The archive's first word says where the root's header is; this one points far
             // behind the few bytes there are.
             PutWord(a.Bytes, 0, 0x7000000);
             return a.Bytes;
         },
         "Read beyond end of file", 0},
        {"root address overflows",
         [&] {
             auto a = sample();
             PutWord(a.Bytes, 0, 0xFFFFFFFC);
             return a.Bytes;
         },
         "Integer overflow", 0},
        {"item total of 2^31 in a sub-group",
         [&] {
             auto a = sample();
             // The second word of a group's header is its item total; 2^31 is one more than a
             // signed 32-bit number holds.
             PutWord(a.Bytes, a.Places["sub"].DataAt + 4, 0x80000000);
             return a.Bytes;
         },
         "Range check error", 2},
        {"group address of 0xFFFFFFFC",
         [&] {
             auto a = sample();
             // 0xFFFFFFFC is the lowest offset whose address, 4 higher, no longer fits 32 bits.
             // The lines for a, sub and sub/b come first, the one for sub/deep does not.
             PutWord(a.Bytes, a.Places["sub/deep"].RecordAt + RecOffset, 0xFFFFFFFC);
             return a.Bytes;
         },
         "Integer overflow", 3},
        {"group address of 0xFFFFFFFF",
         [&] {
             auto a = sample();
             PutWord(a.Bytes, a.Places["sub"].RecordAt + RecOffset, 0xFFFFFFFF);
             return a.Bytes;
         },
         "Integer overflow", 1},
        {"1001 groups",
         [] {
             std::vector<TEntry> groups;
             // With the root these make 1001. The last "g" still gets its line, the 1000th, and
             // the error comes on entering it.
             for (int g = 0; g < 1000; ++g)
                 groups.push_back(Group("g", {}));
             return BuildArchive(Group("", groups)).Bytes;
         },
         "Range check error", 1000},
        {"100001 items",
         [] {
             // The total alone is refused, before a single item is shown.
             return BuildArchive(Group("", std::vector<TEntry>(100001, OtherKind("k", 0)))).Bytes;
         },
         "Range check error", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps listOps;
        const TBytes bytes = c.Make();
        const TListed listed = List(dir, bytes, listOps, false);
        EXPECT_EQ(listed.Error, c.Error);
        EXPECT_EQ(listed.Lines.size(), c.LinesBefore);
        // The same bytes go through a real unpacking run, which ties the listing's limits and
        // checks to the unpacker's: a change to one of them alone fails here.
        EXPECT_EQ(RunArchive(dir, bytes).Error, c.Error);
        // The entries stop where the lines do.
        TFakeOps entryOps;
        const TEntries entries = Entries(dir, bytes, entryOps);
        EXPECT_EQ(entries.Error, c.Error);
        EXPECT_EQ(entries.Entries.size(), c.LinesBefore);
    }
}

TEST(ArchiveListing, AStopEndsItBetweenItems) {
    TTempDir dir;
    TFakeOps ops;
    ops.OnPump = [](TFakeOps& o) {
        // back() needs a logged line, which holds because the first pump comes only after "sub/b"
        // is shown.
        if (o.Lines.back() == "FILE sub/b")
            o.StopFlag = true;
    };
    const auto archive = BuildArchive(
        Group("", {Group("sub", {Stored("b", "1"), Stored("c", "2")}), Stored("z", "3")}));
    const TListed listed = List(dir, archive.Bytes, ops, false);
    // A stop is not an error: the listing just returns with what it has.
    EXPECT_EQ(listed.Error, std::nullopt);
    EXPECT_EQ(listed.Lines, (Lines{"GRP  sub/", "FILE sub/b"}));
    // One after "sub/b", one after "sub/" as its level returns; none after that.
    EXPECT_EQ(ops.Pumps, 2);

    // A fresh one, since the stop flag of the first is still set.
    TFakeOps entryOps;
    int handed = 0;
    // Entries log no lines, so the stop goes by their count. `handed` stays at 2 once the walk
    // halts, which keeps the flag set while the levels return.
    entryOps.OnPump = [&](TFakeOps& o) { o.StopFlag = handed == 2; };
    WriteFile(dir / "in.pkg", archive.Bytes);
    std::vector<std::string> paths;
    ListEntries(
        dir / "in.pkg",
        [&](const TListedEntry& e) {
            ++handed;
            paths.push_back(e.Path);
        },
        entryOps);
    EXPECT_EQ(paths, (Lines{"sub", "sub/b"}));
}

} // namespace
