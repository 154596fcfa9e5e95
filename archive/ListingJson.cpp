// JSON lines of the listing: strings escaped by hand, since this is the one JSON we write.
#include "archive/ListingJson.h"

#include "platform/Utf8.h"

#include <cstdio>

namespace dorvane {

namespace {

std::string_view KindName(TListedKind kind) {
    switch (kind) {
    case TListedKind::Group:
        return "group";
    case TListedKind::Stored:
        return "stored";
    case TListedKind::Compressed:
        return "compressed";
    case TListedKind::Skipped:
        return "skip";
    case TListedKind::Unknown:
        break;
    }
    return "unknown";
}

void AppendEscape(std::string& out, char32_t c) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
    out += escape;
}

std::string NumberOrNull(const std::optional<std::uint64_t>& value) {
    return value ? std::to_string(*value) : std::string("null");
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8Sequence(text, i, c);
        if (length == 0) {
            out += "\\uFFFD";
            ++i;
            continue;
        }
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            AppendEscape(out, c);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += '"';
    return out;
}

std::string JsonLine(const TListedEntry& entry, const TJsonFacts& facts) {
    std::string line = "{\"path\":" + JsonString(entry.Group ? entry.Path + '/' : entry.Path);
    line += ",\"kind\":\"";
    line += KindName(entry.Kind);
    line += "\",\"size\":" +
            NumberOrNull(entry.Group ? std::nullopt : std::optional<std::uint64_t>(entry.Size));
    line += ",\"packed\":" + NumberOrNull(facts.Packed);
    line += ",\"address\":" + std::to_string(entry.Address);
    if (facts.WithSum)
        line += ",\"sha256\":" + (facts.Sum ? '"' + HexText(*facts.Sum) + '"' : "null");
    line += '}';
    return line;
}

} // namespace dorvane
