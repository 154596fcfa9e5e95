// An archive item's preview: its start read from the archive and shown as text, image or hex.
#pragma once

#include "archive/ItemClass.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dorvane {

// Most bytes of an item read for a text preview, and the most an image may have to be read
// whole; a hex preview shows the first PreviewHexMax.
inline constexpr std::size_t PreviewTextMax = std::size_t(1) << 20;
inline constexpr std::size_t PreviewImageMax = std::size_t(64) << 20;
inline constexpr std::size_t PreviewHexMax = 4096;

// What the preview pane shows for one item; the window draws it as it is.
struct TPreview {
    enum class TKind { Text, Image, Hex, Error };
    TKind Kind = TKind::Text;
    // Text: the item's text in UTF-8, line ends LF. Hex: the dump of its first bytes. Error: the
    // error's text as an error box shows it, in English.
    std::string Text{};
    // Image: the whole item. Error: the bytes the archive held before the damage, at most the
    // first PreviewHexMax (empty when nothing could be read), for the window to show with
    // HexDump if it chooses.
    std::vector<std::uint8_t> Bytes{};
    // More of the item exists than Text or Bytes shows.
    bool Cut = false;
};

// Reads the start of the item at `offset` of the archive at `archivePath` that unpacks to `size`
// bytes, and makes its preview. An item unpacking would log as damaged, or an archive that
// cannot be read, is an Error; any other is Text when its bytes read as text (a UTF-16 or UTF-8
// byte-order mark, valid UTF-8, or Windows-1251 with no NUL and few control bytes), Image when
// they start with a signature the window can draw and the item is at most PreviewImageMax bytes,
// and Hex otherwise. An empty item is empty Text, and so is a record of any kind but stored or
// compressed, for which unpacking writes nothing. Reads no more of the item than the text bound
// needs, and then the whole of an image; a compressed item's damage is looked for that far only.
TPreview MakePreview(const std::string& archivePath, std::uint32_t offset, std::uint32_t size,
                     TItemKindClass kind, TFileSystem& fs = RealFileSystem());

// `bytes` as text in UTF-8, or nothing when they do not read as text: after a UTF-16 byte-order
// mark as UTF-16 of that order; after a UTF-8 one as UTF-8; otherwise, with no NUL and at most one
// control byte in a hundred besides tab, LF, CR and form feed, as UTF-8 when they are valid UTF-8
// and as Windows-1251 when not. Line ends CRLF become LF. `cut`: the bytes stop where the item
// does not, so a character they end inside is dropped rather than shown as U+FFFD.
std::optional<std::string> DecodeText(std::span<const std::uint8_t> bytes, bool cut);

// Whether `bytes` start with the signature of an image format the window reads: PNG, JPEG, GIF,
// BMP or ICO.
bool HasImageSignature(std::span<const std::uint8_t> bytes);

// `bytes` as hex lines: "00000000  48 65 6C 6C 6F ...  |Hello...|", 16 bytes a line, the offset
// and bytes in upper-case hex, printable ASCII on the right and '.' for any other byte; the
// last line's right column lines up with the others. Lines end with LF, the last one too.
std::string HexDump(std::span<const std::uint8_t> bytes);

// The Hex preview of an item of `size` bytes that starts with `bytes`: the dump of the first
// PreviewHexMax of them, Cut when the item is longer. For an image the window cannot draw.
TPreview HexPreview(std::span<const std::uint8_t> bytes, std::uint64_t size);

} // namespace dorvane
