// The listing's form for machines: one JSON object a line, its keys and their order fixed.
#pragma once

#include "archive/ArchiveListing.h"
#include "platform/Sha256.h"

#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

// `text` as a JSON string, quotes included: every control character (U+0000 to U+001F, U+007F
// to U+009F) and U+2028, U+2029 escaped, so that a name can neither break a line nor drive a
// terminal, and every name comes back exact; a byte that starts no UTF-8 sequence as U+FFFD.
std::string JsonString(std::string_view text);

// What a JSON line says beside the entry's own fields.
struct TJsonFacts {
    // The bytes a file item takes in the archive (PackedSize); none for any other entry.
    std::optional<std::uint64_t> Packed;
    // Whether the line carries a "sha256" key, and its value: none (null) for a damaged item or
    // for anything that is not a file unpacking writes.
    bool WithSum = false;
    std::optional<TSha256Digest> Sum;
};

// {"path":"data/","kind":"group","size":null,"packed":null,"address":4096} and
// {"path":"data/a.txt","kind":"stored","size":12,"packed":12,"address":8192,"sha256":"…"}:
// `path` below the root with '/' between names and a group's ending in '/'; `kind` one of
// "group", "stored", "compressed", "skip", "unknown"; `size` the record's size word (null for a
// group); `packed` as the facts give it; `address` as the long listing shows it, in decimal.
std::string JsonLine(const TListedEntry& entry, const TJsonFacts& facts);

} // namespace dorvane
