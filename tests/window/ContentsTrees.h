// The archive the contents suites read: groups nested, empty and skipped, names of every sort.
#pragma once

#include "tests/fixtures/ArchiveBuilder.h"
#include "window/Contents.h"

#include <gtest/gtest.h>
#include <string>

namespace dorvane::test {

// Cyrillic names (stored in the archive's code page), names holding '*', '?', '[' and '\', a
// record of an unknown kind, names with ".." and a name holding '/'.
inline fixtures::TEntry ContentsTree() {
    using namespace fixtures;
    return Group("", {Stored("readme.txt", "r"),
                      Group("data", {Stored("a.TXT", "aa"), Compressed("b.bin", TextData(3000)),
                                     Group("deep", {Stored("c.txt", "c"), Group("empty", {})}),
                                     OtherKind("odd", 9)}),
                      Group(AnsiName("Папка"),
                            {Stored(AnsiName("Файл.txt"), "ф"), Stored(AnsiName("ЁЛКА"), "ё"),
                             Stored(AnsiName("Ґ.dat"), "g")}),
                      Group("star", {Stored("a*b", "1"), Stored("aXb", "2"), Stored("[x].txt", "3"),
                                     Stored("x.txt", "4"), Stored("q?", "5"), Stored("qq", "6"),
                                     Stored("back\\slash", "7")}),
                      Stored("../up", "u"), Group("g/..", {}), Stored("dir/inner.txt", "i")});
}

// The entry at `path` (the first, where names repeat).
inline std::int32_t IndexOf(const TContents& contents, const std::string& path) {
    for (std::uint32_t i = 0; i < contents.Count(); ++i)
        if (contents.Entry(i).Path == path)
            return static_cast<std::int32_t>(i);
    ADD_FAILURE() << "no entry " << path;
    return ContentsRoot;
}

} // namespace dorvane::test
