// An item's preview: text in its encodings, image signatures, the hex layout, errors and bounds.
#include "window/Preview.h"

#include "platform/RunError.h"
#include "tests/fixtures/ArchiveBuilder.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// Two long texts compared without a diff of megabytes: where they part, if they do.
testing::AssertionResult SameText(const std::string& got, const std::string& expected) {
    if (got == expected)
        return testing::AssertionSuccess();
    // The two-range form stops at the end of the shorter text, so when one text is the start of
    // the other, the offset reported is the shorter length.
    const auto parted = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    return testing::AssertionFailure()
           << got.size() << " bytes where " << expected.size() << " were expected, parting at "
           << (parted.first - got.begin());
}

using TKind = TPreview::TKind;

// Taking ints lets characters, values from 0x80 up and computed ones such as `count >> 8` share
// one list without narrowing errors; each is cut to its low 8 bits.
TBytes Bytes(std::initializer_list<int> values) {
    TBytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TBytes operator+(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "Привет" in the three encodings a text item may have.
const std::string Privet = "Привет";
// Each letter is one two-byte unit, low byte first: П is U+041F, stored as 1F 04.
const TBytes PrivetUtf16Le =
    Bytes({0x1F, 0x04, 0x40, 0x04, 0x38, 0x04, 0x32, 0x04, 0x35, 0x04, 0x42, 0x04});
const TBytes PrivetUtf16Be =
    Bytes({0x04, 0x1F, 0x04, 0x40, 0x04, 0x38, 0x04, 0x32, 0x04, 0x35, 0x04, 0x42});
// One byte a letter. CF would start a two-byte sequence in UTF-8, but F0 cannot continue it, so
// these bytes are no UTF-8 and must be read as Windows-1251.
const TBytes PrivetCp1251 = Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2});

// `count` bytes of `fill` with `controls` escape bytes among them.
TBytes WithControls(std::size_t count, std::size_t controls) {
    TBytes out(count, 'a');
    for (std::size_t i = 0; i < controls; ++i)
        out[i * 7 + 3] = 0x1B;
    return out;
}

struct TDecodeCase {
    const char* Name;
    TBytes Bytes;
    bool Cut;
    std::optional<std::string> Text; // nothing: not text
};

TEST(Preview, TextIsDecodedFromItsEncoding) {
    const TBytes le = Bytes({0xFF, 0xFE}), be = Bytes({0xFE, 0xFF}), u8 = Bytes({0xEF, 0xBB, 0xBF});
    // 0x1F600 - 0x10000 = 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
    // give DE00, each stored low byte first.
    const TBytes smileLe = Bytes({0x3D, 0xD8, 0x00, 0xDE}); // U+1F600 as a surrogate pair
    const std::string smile = "\xF0\x9F\x98\x80";
    // EF BF BD is U+FFFD, put where a character cannot be decoded. Its literal is split before "a"
    // because that letter is a hex digit and would join the escape. After a UTF-8 mark an invalid
    // byte becomes U+FFFD; without a mark the text falls back to Windows-1251, where D0 is Р, or
    // D0 A0 in UTF-8. One control byte in 100 is still text; two in 100, or in 52, are not.
    const TDecodeCase cases[] = {
        {"empty", {}, false, ""},
        {"ASCII, CRLF", ToBytes("one\r\ntwo\r\n"), false, "one\ntwo\n"},
        {"a lone CR stays", ToBytes("one\rtwo\r"), false, "one\rtwo\r"},
        {"UTF-8", ToBytes(Privet + "\r\n!"), false, Privet + "\n!"},
        {"UTF-8 with its mark", u8 + ToBytes(Privet), false, Privet},
        {"UTF-8 mark, an invalid byte", u8 + ToBytes("a\xC0z"), false, "a\xEF\xBF\xBDz"},
        {"Windows-1251", PrivetCp1251 + ToBytes("\r\n"), false, Privet + "\n"},
        {"UTF-16 LE", le + PrivetUtf16Le + Bytes({'\r', 0, '\n', 0}), false, Privet + "\n"},
        {"UTF-16 BE", be + PrivetUtf16Be + Bytes({0, '\r', 0, '\n'}), false, Privet + "\n"},
        {"UTF-16 LE, a pair", le + smileLe, false, smile},
        {"UTF-16 BE, a pair", be + Bytes({0xD8, 0x3D, 0xDE, 0x00}), false, smile},
        {"UTF-16 LE, a lone low half", le + Bytes({0x00, 0xDE, 'a', 0}), false,
         "\xEF\xBF\xBD"
         "a"},
        {"UTF-16 LE, a high half then no low", le + Bytes({0x3D, 0xD8, 'a', 0}), false,
         "\xEF\xBF\xBD"
         "a"},
        // What the bound cuts is dropped; where the item ends there, it is shown as broken.
        {"UTF-16 LE, a pair cut", le + Bytes({'a', 0, 0x3D, 0xD8, 0x00}), true, "a"},
        {"UTF-16 LE, a pair cut after its high half", le + Bytes({'a', 0, 0x3D, 0xD8}), true, "a"},
        {"UTF-16 LE, a pair ending the item", le + Bytes({'a', 0, 0x3D, 0xD8}), false,
         "a\xEF\xBF\xBD"},
        {"UTF-16 LE, a unit cut", le + Bytes({'a', 0, 0x1F}), true, "a"},
        {"UTF-16 LE, an odd last byte", le + Bytes({'a', 0, 0x1F}), false, "a\xEF\xBF\xBD"},
        {"UTF-8, two bytes cut after one", ToBytes("ab\xD0"), true, "ab"},
        {"UTF-8, three bytes cut after two", ToBytes(Privet + "\xE2\x82"), true, Privet},
        {"UTF-8, four bytes cut after three", ToBytes("a\xF0\x9F\x98"), true, "a"},
        {"UTF-8, four bytes whole at the bound", ToBytes("a" + smile), true, "a" + smile},
        {"UTF-8, two bytes whole at the bound", ToBytes("a\xD0\xAF"), true, "a\xD0\xAF"},
        {"ASCII at the bound", ToBytes("abc"), true, "abc"},
        {"UTF-8 mark, cut in a sequence", u8 + ToBytes(Privet + "\xD0"), true, Privet},
        // Cut only by the item's own end, the bytes are no UTF-8: Windows-1251 takes them.
        {"a lead byte ending the item", ToBytes("ab\xD0"), false, "ab\xD0\xA0"},
        {"a NUL", ToBytes(std::string("ab\0cd", 5)), false, std::nullopt},
        {"one control byte in a hundred", WithControls(100, 1), false,
         std::string("aaa\x1B") + std::string(96, 'a')},
        {"two in a hundred", WithControls(100, 2), false, std::nullopt},
        {"DEL counts", ToBytes(std::string(50, 'a') + "\x7F\x7F"), false, std::nullopt},
        {"tab, LF, form feed and CR do not", ToBytes("\t\f\r\n\t\f\n\t\f\r"), false,
         "\t\f\n\t\f\n\t\f\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Nothing and an empty string differ here: an empty item counts as text.
        EXPECT_EQ(DecodeText(c.Bytes, c.Cut), c.Text);
    }
}

TBytes BmpHeader(std::uint32_t infoSize) {
    TBytes out = ToBytes("BM");
    // The stated 1000 bytes are more than the 58 built here, yet the header must be recognised, so
    // a file's start is enough.
    AppendWord(out, 1000); // the file's size
    AppendWord(out, 0);    // reserved
    AppendWord(out, 54);   // where the pixels start
    // This word lands at offset 14, after 2 + 3 * 4 bytes. Sizes 12, 40 and 124 are expected to
    // pass for a bitmap, 41 not.
    AppendWord(out, infoSize);
    return out + TBytes(40, 0);
}

TBytes IcoHeader(std::uint16_t count) {
    // Six bytes of header, with the count low byte first at offset 4, then one 16-byte entry:
    // width and height 16, a colour count, a reserved byte and 12 zeros.
    return Bytes({0, 0, 1, 0, count & 0xFF, count >> 8, 16, 16, 0, 0}) + TBytes(12, 0);
}

TEST(Preview, ImagesAreToldByTheirSignatures) {
    const TBytes png = Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    TBytes bmpReserved = BmpHeader(40);
    bmpReserved[7] = 1;
    TBytes icoEntry = IcoHeader(1);
    // Byte 9 is the entry's reserved byte, 3 bytes into the entry that follows the 6-byte header.
    icoEntry[9] = 1;
    // A text may well start with "BM", so two letters are not enough for a bitmap: the reserved
    // word and the header size count too.
    const struct {
        const char* Name;
        TBytes Bytes;
        bool Image;
    } cases[] = {
        {"PNG", png, true},
        {"PNG, one byte other", Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\r'}), false},
        {"PNG, its signature cut", TBytes(png.begin(), png.begin() + 7), false},
        {"JPEG", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16}), true},
        {"JPEG's first two bytes alone", Bytes({0xFF, 0xD8, 0x00}), false},
        {"GIF87a", ToBytes("GIF87a\x01\x00"), true},
        {"GIF89a", ToBytes("GIF89a\x01\x00"), true},
        {"GIF88a", ToBytes("GIF88a\x01\x00"), false},
        {"BMP, info header 40", BmpHeader(40), true},
        {"BMP, core header 12", BmpHeader(12), true},
        {"BMP, header 124", BmpHeader(124), true},
        {"BMP, an unknown header size", BmpHeader(41), false},
        {"BMP, reserved not zero", bmpReserved, false},
        {"a text starting with BM", ToBytes("BMW cars and motorbikes of the year"), false},
        {"ICO", IcoHeader(1), true},
        {"ICO of no image", IcoHeader(0), false},
        {"ICO, reserved byte set", icoEntry, false},
        {"DDS", ToBytes("DDS \x7C\x00\x00\x00"), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HasImageSignature(c.Bytes), c.Image);
    }
}

TEST(Preview, HexDumpLinesUpSixteenBytesALine) {
    EXPECT_EQ(HexDump({}), "");
    // The hex column is 16 * 3 - 1 = 47 wide; five bytes fill 5 * 3 - 1 = 14 of it, so 33 spaces
    // pad the rest.
    EXPECT_EQ(HexDump(ToBytes("Hello")),
              "00000000  48 65 6C 6C 6F" + std::string(33, ' ') + "  |Hello|\n");
    // 12 + 5 = 17 bytes, so the last spills onto a second line at offset 10 hex. The five added
    // bytes lie outside printable ASCII and show as dots.
    const TBytes line = ToBytes("Hello, World") + Bytes({0x00, 0x1F, 0x7F, 0x80, 0xFF});
    EXPECT_EQ(HexDump(line), "00000000  48 65 6C 6C 6F 2C 20 57 6F 72 6C 64 00 1F 7F 80  "
                             "|Hello, World....|\n"
                             "00000010  FF" +
                                 std::string(45, ' ') + "  |.|\n");
    // Offsets count on in hex, and every line's right column starts where the first one's does.
    const TBytes many = NoiseData(PreviewHexMax, 4);
    // The checks below expect full lines, so PreviewHexMax must be a multiple of 16.
    const std::string dump = HexDump(many);
    std::size_t lines = 0;
    // Without a newline, find would return npos, and npos + 1 is 0, which would start the loop
    // over endlessly; the fatal check on the newline's position ends the test before that step.
    for (std::size_t at = 0; at < dump.size(); at = dump.find('\n', at) + 1, ++lines) {
        char offset[9];
        std::snprintf(offset, sizeof offset, "%08zX", lines * 16);
        ASSERT_EQ(dump.substr(at, 8), offset);
        ASSERT_EQ(dump.substr(at + 8 + 2 + 47, 3), "  |");
        // The newline belongs at column 77: 8 digits, 2 spaces, 47 of hex, 3 up to the bar, 16
        // characters and the closing bar. A newline byte of the data printed raw would be found
        // too early.
        ASSERT_EQ(dump.find('\n', at), at + 8 + 2 + 47 + 3 + 16 + 1);
    }
    EXPECT_EQ(lines, PreviewHexMax / 16);
}

// A preview of `item` alone in an archive, its last `dropTail` bytes left out.
TPreview PreviewOfItem(const TEntry& item, std::size_t dropTail = 0,
                       TFileSystem& fs = RealFileSystem()) {
    TTempDir dir;
    const TItemAt at = WriteOneItem(dir, item, dropTail);
    // Only StoredKind maps to Stored; an entry of another kind, even a group, would be previewed
    // as compressed data.
    const TItemKindClass kind =
        item.Kind == StoredKind ? TItemKindClass::Stored : TItemKindClass::Compressed;
    return MakePreview(at.Archive, at.Offset, at.Size, kind, fs);
}

struct TPreviewCase {
    const char* Name;
    TEntry Item;
    std::size_t DropTail;
    TKind Kind;
    std::string Text;
    // Holds the whole item for an image and the bytes read before the damage for an error; text
    // and hex cases leave it empty.
    TBytes Bytes;
    bool Cut;
};

TEST(Preview, AnItemIsShownByWhatItHolds) {
    const TBytes png = Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    const TBytes smallPng = png + NoiseData(3000, 1);
    // Past the text bound, so that the image is read a second time, whole.
    const TBytes largePng = png + NoiseData(PreviewTextMax + 70000, 2);
    TEntry tooLargePng = Compressed("big.png", largePng);
    // One byte over the bound is enough: despite its PNG signature the item is shown as hex.
    tooLargePng.Size = PreviewImageMax + 1; // its chunks past the ones read are never looked for
    const TBytes noise = NoiseData(5000, 3);
    const TBytes exactHex = NoiseData(PreviewHexMax, 5);
    // A 2-byte character across the text bound: the text stops before it.
    TBytes straddling(PreviewTextMax - 1, 'a');
    // D0 lands on the last byte within the bound and AF on the first past it, so the text is
    // PreviewTextMax - 1 letters long and Cut is set.
    straddling = straddling + ToBytes("\xD0\xAF tail");
    // Dropping 5000 bytes leaves 5000, more than a hex preview shows, so what is kept is cut;
    // dropping 9000 leaves 1000, kept in full.
    const TBytes cutText = TextData(10000, 6);
    const TBytes badText = TextData(3 * ChunkBytes, 7);
    TEntry badChunk = Compressed("bad", badText);
    auto chunks = Chunks(badText);
    // The middle one of three chunks is spoiled, so the first still inflates and supplies the
    // bytes expected with the error.
    chunks[1] = ToBytes("ZL02 no zlib stream here");
    badChunk.ChunkList = chunks;
    TEntry huge = Compressed("huge", NoiseData(10, 1));
    // 2^31 does not fit a signed 32-bit size, so the item is refused outright and the error comes
    // with no bytes.
    huge.Size = 0x80000000u;
    const TPreviewCase cases[] = {
        {"Windows-1251 text, stored",
         Stored("a.txt", PrivetCp1251 + ToBytes("\r\n")),
         0,
         TKind::Text,
         Privet + "\n",
         {},
         false},
        {"UTF-16 text, compressed",
         Compressed("a.txt", Bytes({0xFF, 0xFE}) + PrivetUtf16Le),
         0,
         TKind::Text,
         Privet,
         {},
         false},
        {"text past the bound",
         Compressed("long.txt", straddling),
         0,
         TKind::Text,
         std::string(PreviewTextMax - 1, 'a'),
         {},
         true},
        {"an empty item", Stored("empty", TBytes{}), 0, TKind::Text, "", {}, false},
        {"an empty compressed item", Compressed("empty", TBytes{}), 0, TKind::Text, "", {}, false},
        {"a small image", Stored("a.png", smallPng), 0, TKind::Image, "", smallPng, false},
        {"an image past the text bound", Compressed("b.png", largePng), 0, TKind::Image, "",
         largePng, false},
        {"an image too large to read whole",
         tooLargePng,
         0,
         TKind::Hex,
         HexDump(TBytes(largePng.begin(), largePng.begin() + PreviewHexMax)),
         {},
         true},
        {"binary",
         Compressed("a.bin", noise),
         0,
         TKind::Hex,
         HexDump(TBytes(noise.begin(), noise.begin() + PreviewHexMax)),
         {},
         true},
        {"binary of exactly the hex bound",
         Stored("b.bin", exactHex),
         0,
         TKind::Hex,
         HexDump(exactHex),
         {},
         false},
        {"binary below the hex bound",
         Stored("c.bin", Bytes({0, 1, 2})),
         0,
         TKind::Hex,
         HexDump(Bytes({0, 1, 2})),
         {},
         false},
        // A damaged item is its error; the bytes the archive held before the damage come along,
        // at most as many as a hex preview shows.
        {"a stored item cut short", Stored("cut.txt", cutText), 5000, TKind::Error,
         "Read beyond end of file.", TBytes(cutText.begin(), cutText.begin() + PreviewHexMax),
         true},
        {"a stored item cut short early", Stored("cut.txt", cutText), 9000, TKind::Error,
         "Read beyond end of file.", TBytes(cutText.begin(), cutText.begin() + 1000), false},
        {"a chunk that does not inflate", badChunk, 0, TKind::Error, "Damaged compressed data.",
         TBytes(badText.begin(), badText.begin() + PreviewHexMax), true},
        {"a size unpacking refuses", huge, 0, TKind::Error, "Range check error.", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPreview preview = PreviewOfItem(c.Item, c.DropTail);
        EXPECT_EQ(preview.Kind, c.Kind);
        EXPECT_TRUE(SameText(preview.Text, c.Text));
        // Compared inside EXPECT_TRUE so that a failure prints a length, not the bytes of a large
        // image.
        EXPECT_TRUE(preview.Bytes == c.Bytes) << preview.Bytes.size() << " bytes";
        EXPECT_EQ(preview.Cut, c.Cut);
    }
}

TEST(Preview, AnArchiveThatCannotBeReadIsAnError) {
    TTempDir dir;
    const TPreview missing =
        MakePreview(dir / "missing.pkg", 100, 10, TItemKindClass::Stored, RealFileSystem());
    EXPECT_EQ(missing.Kind, TKind::Error);
    EXPECT_EQ(missing.Text, DisplayText(ErrorText::FileNotFound));

    TFaultyFileSystem fs;
    // The archive is written without `fs`, which is handed only to MakePreview, so the fault
    // strikes the preview's own reads.
    fs.Fail(TFaultyFileSystem::TCall::ReadAt, EACCES);
    const TPreview unreadable = PreviewOfItem(Stored("a.txt", ToBytes("text")), 0, fs);
    EXPECT_EQ(unreadable.Kind, TKind::Error);
    EXPECT_EQ(unreadable.Text, DisplayText(ErrorText::AccessDenied));
}

TEST(Preview, OnlyFileItemsHaveContent) {
    TTempDir dir;
    const TItemAt at = WriteOneItem(dir, Stored("a.txt", ToBytes("text")));
    for (const auto kind : {TItemKindClass::Group, TItemKindClass::Odd}) {
        // Offset and size lead to real text, so an empty preview shows that the kind decided it.
        // The result is an empty Text, not an Error.
        const TPreview preview = MakePreview(at.Archive, at.Offset, at.Size, kind);
        EXPECT_EQ(preview.Kind, TKind::Text);
        EXPECT_EQ(preview.Text, "");
        EXPECT_FALSE(preview.Cut);
    }
}

// An item of 600 MiB, of which the archive holds the first 40 chunks: its preview reads about
// the text bound of it, not the whole item nor the read-ahead's batches.
TEST(Preview, AHugeItemIsNotReadWhole) {
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const TBytes data = text ? TextData(40 * ChunkBytes, 8) : NoiseData(40 * ChunkBytes, 8);
        TEntry item = Compressed("huge", data);
        item.ChunkList = Chunks(data, ChunkBytes, 1);
        // 629,145,600 is below 2^31, so this size is not refused as the 0x80000000 of an earlier
        // case is.
        item.Size = 600u << 20;
        TFaultyFileSystem fs;
        const TPreview preview = PreviewOfItem(item, 0, fs);
        EXPECT_EQ(preview.Kind, text ? TKind::Text : TKind::Hex);
        EXPECT_TRUE(preview.Cut);
        if (text) {
            // The raw bytes can be expected here only while TextData yields no CRLF and no
            // character crossing the bound, since decoding would alter either.
            EXPECT_TRUE(
                SameText(preview.Text, std::string(data.begin(), data.begin() + PreviewTextMax)));
        }
        // The count is of bytes read from the archive, still compressed; twice the bound leaves
        // room for headers and for a chunk that reaches past it.
        EXPECT_LT(fs.BytesRead(), 2 * PreviewTextMax);
    }
}

} // namespace
