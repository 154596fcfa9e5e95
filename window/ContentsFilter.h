// Which of an archive's entries a filter text lets the window show, as rows of a tree.
#pragma once

#include "window/Contents.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// The filter over one TContents, which must outlive it. With no text everything shows. A text
// holding none of '*', '?', '[' matches every entry whose name holds it, case ignored (FoldCase);
// one that holds any is a pattern (TPathPattern, "**" included) matched against the entry's
// path, and an entry matches when its path or the path of a group above it does. An entry shows
// when it matches or something below it does.
class TContentsFilter {
public:
    explicit TContentsFilter(const TContents& contents);

    void SetFilter(std::string_view text);
    const std::string& Text() const { return Current; }

    // Whether the entry matches the filter itself, and whether it shows.
    bool Matches(std::uint32_t index) const { return Matched[index] != 0; }
    bool Visible(std::uint32_t index) const { return Shown[index] != 0; }
    // How many entries show.
    std::size_t VisibleCount() const { return ShownList.size(); }
    // The shown entries a group (or ContentsRoot) holds, in order.
    std::span<const std::uint32_t> VisibleChildren(std::int32_t parent) const;
    // A shown entry's place among its group's shown children.
    std::uint32_t Row(std::uint32_t index) const { return RowOf[index]; }
    // The shown entries as a flat list of rows, top to bottom: the groups whose `expanded` is
    // true (indexed by entry; missing ones collapsed) show what they hold below them.
    std::vector<std::uint32_t> Rows(const std::vector<bool>& expanded) const;

private:
    static std::size_t Slot(std::int32_t parent) { return static_cast<std::size_t>(parent + 1); }
    void MatchName(std::string_view text);
    void MatchPattern(std::string_view text);
    // Shows what matches and the groups above it, and lists each holder's shown children.
    void Show();

    const TContents* Contents;
    std::string Current;
    // Every entry's name folded (FoldCase), one after the other, and where each ends.
    std::string FoldedNames;
    std::vector<std::uint32_t> FoldedEnd;
    std::vector<std::uint8_t> Matched;
    std::vector<std::uint8_t> Shown;
    std::vector<std::uint32_t> RowOf;
    std::vector<std::uint32_t> ShownStart; // per holder (root first), and one past the last
    std::vector<std::uint32_t> ShownList;
};

} // namespace dorvane
