// Making an item's preview: reading its start, telling text, image and binary apart, decoding.
#include "window/Preview.h"

#include "archive/ItemContent.h"
#include "platform/AnsiNames.h"
#include "platform/InputFile.h"
#include "platform/RunError.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

namespace dorvane {

namespace {

using TBytesView = std::span<const std::uint8_t>;

// The length is tested first, so std::equal does not read past the end of a short input.
bool StartsWith(TBytesView bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
}

// Low byte first: 34 12 gives 0x1234. The caller must make sure that at + 1 is inside the bytes.
std::uint32_t Word16(TBytesView bytes, std::size_t at) {
    return bytes[at] | std::uint32_t(bytes[at + 1]) << 8;
}

// The bytes 78 56 34 12 give 0x5678 and 0x1234, joined as 0x12345678. Needs four bytes from `at`.
std::uint32_t Word32(TBytesView bytes, std::size_t at) {
    return Word16(bytes, at) | Word16(bytes, at + 2) << 16;
}

// "BM" alone starts too many texts: the reserved words must be zero and the info header one of
// the sizes the format has had.
bool IsBmp(TBytesView bytes) {
    // 18 bytes reach the end of the header size at 14..17, so both Word32 reads below are in
    // range.
    if (bytes.size() < 18 || !StartsWith(bytes, {'B', 'M'}) || Word32(bytes, 6) != 0)
        return false;
    const std::uint32_t header = Word32(bytes, 14);
    // Four printable characters read as a number are at least 0x20202020, so ordinary text at this
    // place matches none of these sizes.
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
           header == 108 || header == 124;
}

// An icon directory of at least one image, whose first entry's reserved byte is zero.
bool IsIco(TBytesView bytes) {
    // 22 bytes are the 6 of the directory and the 16 of its first entry; byte 9 is the fourth of
    // that entry.
    return bytes.size() >= 22 && StartsWith(bytes, {0, 0, 1, 0}) && Word16(bytes, 4) > 0 &&
           bytes[9] == 0;
}

constexpr char32_t Replacement = 0xFFFD;

// Takes the bytes after the byte-order mark. Broken surrogates become U+FFFD, so decoding goes on
// to the end instead of failing.
std::string FromUtf16(TBytesView bytes, bool bigEndian, bool cut) {
    const auto unit = [&](std::size_t at) -> char32_t {
        return bigEndian ? char32_t(bytes[at]) << 8 | bytes[at + 1]
                         : bytes[at] | char32_t(bytes[at + 1]) << 8;
    };
    std::string out;
    // A two-byte unit takes at most three bytes in UTF-8 and a four-byte pair takes four, so half
    // as much again is enough for whole units.
    out.reserve(bytes.size() * 3 / 2);
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char32_t u = unit(at);
        char32_t c = u;
        if (u >= 0xD800 && u < 0xDC00) {
            // The second half needs bytes at + 2 and at + 3; this test must come before unit(at +
            // 2).
            if (at + 3 >= bytes.size()) {
                if (cut)
                    return out; // the pair's second half lies past what was read
                c = Replacement;
            } else if (const char32_t low = unit(at + 2); low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                // Steps over the second half, which would otherwise be decoded again as a lone
                // one.
                at += 2;
            } else {
                // The unit after it is not consumed and is decoded in its own turn.
                c = Replacement;
            }
        } else if (u >= 0xDC00 && u < 0xE000) {
            c = Replacement;
        }
        AppendUtf8(out, c);
    }
    if (bytes.size() % 2 != 0 && !cut)
        AppendUtf8(out, Replacement); // a stray last byte
    return out;
}

// Where the bytes end once a UTF-8 sequence they stop inside is left out.
std::size_t WholeUtf8End(TBytesView bytes) {
    const std::size_t n = bytes.size();
    // Three bytes back are enough: a sequence of at most four that is cut short has at most three
    // present.
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const std::uint8_t b = bytes[n - back];
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // Ending in E2 82, the lead is 2 back but needs 3 bytes, so both are dropped. Ending in D0
        // 9F, the lead needs 2 and has them, so all stay.
        return length > back ? n - back : n;
    }
    // No lead within three bytes: either a complete four-byte sequence or invalid data, which is
    // left for the later check to judge.
    return n;
}

// A view of the same memory, so it must not outlive the bytes.
std::string_view AsChars(TBytesView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsUtf8(std::string_view text) {
    char32_t c = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Sequence(text, at, c);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// Valid sequences as they are, each byte of an invalid one as U+FFFD.
std::string RepairedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t c = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Sequence(text, at, c);
        if (length == 0) {
            AppendUtf8(out, Replacement);
            // One byte only, so a valid sequence starting right after the bad byte is still
            // recognised.
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

// No NUL, and control bytes other than tab, LF, form feed and CR at most one in a hundred.
bool LooksLikeText(TBytesView bytes) {
    std::size_t controls = 0;
    for (const std::uint8_t b : bytes) {
        if (b == 0)
            return false;
        // Bytes from 0x80 up are not counted, otherwise Windows-1251 letters would make Russian
        // text look binary.
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\f' && b != '\r') || b == 0x7F)
            ++controls;
    }
    // Multiplied rather than divided, to avoid rounding: 250 bytes may hold 2 controls (200 <=
    // 250) but not 3. Empty input passes.
    return controls * 100 <= bytes.size();
}

// Compacts in place: `to` does not overtake `from`, so no unread character is overwritten. A CR
// without an LF after it stays.
std::string WithLfEnds(std::string text) {
    std::size_t to = 0;
    for (std::size_t from = 0; from < text.size(); ++from)
        if (text[from] != '\r' || from + 1 == text.size() || text[from + 1] != '\n')
            text[to++] = text[from];
    text.resize(to);
    return text;
}

std::optional<std::string> DecodeUnmarked(TBytesView bytes, bool cut) {
    if (!LooksLikeText(bytes))
        return std::nullopt;
    // Without this, a letter split at the reading bound would fail the UTF-8 test and turn the
    // whole text into Windows-1251.
    const TBytesView whole = cut ? bytes.first(WholeUtf8End(bytes)) : bytes;
    if (IsUtf8(AsChars(whole)))
        return std::string(AsChars(whole));
    // Given all the bytes, not the shortened ones: in a single-byte code page no character can be
    // split.
    return TAnsiDecoder().Decode(bytes);
}

TPreview ErrorPreview(const std::string& text) {
    TPreview preview;
    preview.Kind = TPreview::TKind::Error;
    preview.Text = DisplayText(text);
    return preview;
}

TPreview DamagedPreview(const TItemStart& start) {
    TPreview preview = ErrorPreview(start.Error);
    // Held bounds what is shown, so bytes past the damage are not presented as the item's.
    const std::size_t shown = std::min(start.Held, PreviewHexMax);
    preview.Bytes.assign(start.Bytes.begin(), start.Bytes.begin() + long(shown));
    preview.Cut = start.Held > shown;
    return preview;
}

} // namespace

// Marks are tested before the text check because UTF-16 stores Latin letters with a zero byte,
// which LooksLikeText would refuse.
std::optional<std::string> DecodeText(std::span<const std::uint8_t> bytes, bool cut) {
    std::optional<std::string> text;
    if (StartsWith(bytes, {0xFF, 0xFE}))
        text = FromUtf16(bytes.subspan(2), false, cut);
    else if (StartsWith(bytes, {0xFE, 0xFF}))
        text = FromUtf16(bytes.subspan(2), true, cut);
    else if (const auto rest = bytes.subspan(std::min<std::size_t>(bytes.size(), 3));
             StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        text = RepairedUtf8(AsChars(cut ? rest.first(WholeUtf8End(rest)) : rest));
    else
        text = DecodeUnmarked(bytes, cut);
    // Done after decoding, when CR and LF are single bytes whatever the source encoding was.
    if (text)
        text = WithLfEnds(std::move(*text));
    return text;
}

bool HasImageSignature(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) ||
           StartsWith(bytes, {0xFF, 0xD8, 0xFF}) ||
           StartsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
           StartsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'}) || IsBmp(bytes) || IsIco(bytes);
}

std::string HexDump(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    constexpr std::size_t Width = 16;
    std::string out;
    // A full line takes 8 + 1 + 48 + 3 + 16 + 2 = 78 characters, so this holds the whole dump.
    out.reserve((bytes.size() + Width - 1) / Width * 79);
    for (std::size_t line = 0; line < bytes.size(); line += Width) {
        // Eight digits, highest first: the second line's offset, 16, prints as 00000010.
        for (int shift = 28; shift >= 0; shift -= 4)
            out += Digits[(line >> shift) & 0xF];
        out += ' ';
        const std::size_t count = std::min(Width, bytes.size() - line);
        // Runs over the full width even on a short last line, putting spaces for missing bytes to
        // keep the right column in place.
        for (std::size_t i = 0; i < Width; ++i) {
            out += ' ';
            out += i < count ? Digits[bytes[line + i] >> 4] : ' ';
            out += i < count ? Digits[bytes[line + i] & 0xF] : ' ';
        }
        out += "  |";
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t b = bytes[line + i];
            out += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
        }
        out += "|\n";
    }
    return out;
}

TPreview HexPreview(std::span<const std::uint8_t> bytes, std::uint64_t size) {
    TPreview preview;
    preview.Kind = TPreview::TKind::Hex;
    preview.Text = HexDump(bytes.first(std::min(bytes.size(), PreviewHexMax)));
    // Judged by the item's size, not by the bytes passed in, which may be just its start.
    preview.Cut = size > PreviewHexMax;
    return preview;
}

TPreview MakePreview(const std::string& archivePath, std::uint32_t offset, std::uint32_t size,
                     TItemKindClass kind, TFileSystem& fs) {
    if (kind != TItemKindClass::Stored && kind != TItemKindClass::Compressed)
        return {}; // unpacking writes nothing for it
    try {
        // Opened inside the try, so a failure to open the archive also becomes an Error preview.
        TInputFile in(archivePath, fs);
        TItemStart start = ReadItemStart(in, offset, size, kind, PreviewTextMax);
        // Checked before the signature, so a damaged image is reported instead of being handed
        // over for drawing.
        if (start.Damaged)
            return DamagedPreview(start);
        if (HasImageSignature(start.Bytes)) {
            if (size > PreviewImageMax)
                return HexPreview(start.Bytes, size);
            // An image within the first read is used as it is; a 3 MiB one is read again from its
            // start, and damage beyond the first MiB can show up then.
            if (size > start.Bytes.size()) {
                start = ReadItemStart(in, offset, size, kind, size);
                if (start.Damaged)
                    return DamagedPreview(start);
            }
            TPreview preview;
            preview.Kind = TPreview::TKind::Image;
            preview.Bytes = std::move(start.Bytes);
            return preview;
        }
        // An item of exactly PreviewTextMax bytes that was read in full is not cut.
        const bool cut = size > start.Bytes.size();
        if (auto text = DecodeText(start.Bytes, cut)) {
            TPreview preview;
            preview.Text = std::move(*text);
            preview.Cut = cut;
            return preview;
        }
        return HexPreview(start.Bytes, size);
    } catch (const RunError& e) {
        return ErrorPreview(e.what());
    } catch (const std::bad_alloc&) {
        // bad_alloc must be caught before std::exception, its base, to get the text that ErrorHelp
        // can explain.
        return ErrorPreview(ErrorText::OutOfMemory);
    } catch (const std::exception& e) {
        return ErrorPreview(e.what()); // a code page the system cannot convert
    }
}

} // namespace dorvane
