// The window's filter over an archive's entries: names searched, paths matched, rows listed.
#include "window/ContentsFilter.h"

#include "archive/PathSelection.h"
#include "platform/CaseFold.h"

namespace dorvane {

TContentsFilter::TContentsFilter(const TContents& contents) : Contents(&contents) {
    // Folded once: every keystroke searches them all.
    FoldedEnd.reserve(contents.Count());
    for (const TContentsEntry& entry : contents.All()) {
        AppendFolded(entry.Name(), FoldedNames);
        FoldedEnd.push_back(static_cast<std::uint32_t>(FoldedNames.size()));
    }
    SetFilter({});
}

void TContentsFilter::SetFilter(std::string_view text) {
    Current = text;
    Matched.assign(Contents->Count(), 0);
    if (text.empty())
        Matched.assign(Contents->Count(), 1);
    else if (text.find_first_of("*?[") == std::string_view::npos)
        MatchName(text);
    else
        MatchPattern(text);
    Show();
}

void TContentsFilter::MatchName(std::string_view text) {
    const std::string needle = Folded(text);
    const std::string_view names(FoldedNames);
    std::uint32_t start = 0;
    for (std::uint32_t i = 0; i < Matched.size(); ++i) {
        const std::string_view name = names.substr(start, FoldedEnd[i] - start);
        Matched[i] = name.find(needle) != std::string_view::npos;
        start = FoldedEnd[i];
    }
}

void TContentsFilter::MatchPattern(std::string_view text) {
    const TPathPattern pattern(text);
    const std::vector<TContentsEntry>& entries = Contents->All();
    // Where the pattern stands after each open group's path, by depth: the root's first.
    std::vector<TPathPattern::TStates> at{pattern.Start()};
    TPathPattern::TStates item;
    for (std::uint32_t i = 0; i < entries.size();) {
        const TContentsEntry& entry = entries[i];
        const bool holds = entry.Kind == TListedKind::Group;
        if (holds && at.size() < entry.Depth + 2)
            at.resize(entry.Depth + 2);
        TPathPattern::TStates& states = holds ? at[entry.Depth + 1] : item;
        pattern.Step(at[entry.Depth], entry.Name(), states);
        if (pattern.Matches(states)) {
            // A group that matches brings everything below it.
            for (std::uint32_t j = i; j < entry.End; ++j)
                Matched[j] = 1;
            i = entry.End;
        } else if (states.empty()) {
            i = entry.End; // nothing below can match
        } else {
            ++i;
        }
    }
}

void TContentsFilter::Show() {
    const std::vector<TContentsEntry>& entries = Contents->All();
    Shown = Matched;
    // Children come after their group: from the last, each shown one shows its group.
    for (std::size_t i = entries.size(); i-- > 0;)
        if (Shown[i] && entries[i].Parent != ContentsRoot)
            Shown[static_cast<std::size_t>(entries[i].Parent)] = 1;
    ShownStart.assign(entries.size() + 2, 0);
    RowOf.assign(entries.size(), 0);
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        if (Shown[i])
            RowOf[i] = ShownStart[Slot(entries[i].Parent) + 1]++;
    for (std::size_t slot = 1; slot < ShownStart.size(); ++slot)
        ShownStart[slot] += ShownStart[slot - 1];
    ShownList.resize(ShownStart.back());
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        if (Shown[i])
            ShownList[ShownStart[Slot(entries[i].Parent)] + RowOf[i]] = i;
}

std::span<const std::uint32_t> TContentsFilter::VisibleChildren(std::int32_t parent) const {
    const std::size_t slot = Slot(parent);
    return std::span<const std::uint32_t>(ShownList).subspan(
        ShownStart[slot], ShownStart[slot + 1] - ShownStart[slot]);
}

std::vector<std::uint32_t> TContentsFilter::Rows(const std::vector<bool>& expanded) const {
    const std::vector<TContentsEntry>& entries = Contents->All();
    std::vector<std::uint32_t> rows;
    // In the walk's order a group's shown entries follow it: a hidden entry, or a collapsed
    // group, is stepped over with all it holds.
    for (std::uint32_t i = 0; i < entries.size();) {
        if (!Shown[i]) {
            i = entries[i].End;
            continue;
        }
        rows.push_back(i);
        const bool open = i < expanded.size() && expanded[i];
        i = open ? i + 1 : entries[i].End;
    }
    return rows;
}

} // namespace dorvane
