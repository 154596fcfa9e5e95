#include "tests/pack/PackHelpers.h"

#include "tests/support/TempDir.h"

#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

namespace dorvane::test {

void MakeSparseFile(const std::string& path, std::uint64_t size) {
    fixtures::WriteFile(path, {});
    if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0)
        throw std::runtime_error("truncate failed: " + path);
}

bool NoTemporaries(const std::string& folder) {
    for (const auto& name : ListDir(folder))
        if (name.rfind(".dorvane-", 0) == 0)
            return false;
    return true;
}

std::optional<std::uint32_t> WordAt(const fixtures::TBytes& bytes, std::size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4)
        return std::nullopt;
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

std::optional<fixtures::TBytes> ZlibInflate(const fixtures::TBytes& bytes, std::size_t from,
                                            std::size_t size) {
    if (from > bytes.size())
        return std::nullopt;
    // One byte of room more than expected, so that a longer stream shows.
    fixtures::TBytes out(size + 1);
    uLongf produced = static_cast<uLongf>(out.size());
    uLong consumed = static_cast<uLong>(bytes.size() - from);
    const uLong given = consumed;
    if (::uncompress2(out.data(), &produced, bytes.data() + from, &consumed) != Z_OK ||
        produced != size || consumed != given)
        return std::nullopt;
    out.resize(size);
    return out;
}

} // namespace dorvane::test
