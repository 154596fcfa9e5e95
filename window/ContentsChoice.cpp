// Check boxes over an archive's entries, kept in step up and down the tree, and their paths.
#include "window/ContentsChoice.h"

#include <utility>

namespace dorvane {

namespace {

// The record's own name, made a pattern that matches it alone; '/' stays, as the walk splits a
// name at it.
void AppendEscaped(std::string_view path, std::string& out) {
    for (const char c : path) {
        if (c == '*' || c == '?' || c == '[' || c == '\\')
            out += '\\';
        out += c;
    }
}

// Whether the path's last name is empty (a record named "", or one whose name ends in '/'): a
// selected path cannot name it, for a trailing '/' is dropped and "" selects the whole archive.
bool EndsUnnamed(const std::string& path) {
    return path.empty() || path.back() == '/';
}

// Files and the groups the walk enters count in their group's state; a file no selected path can
// name alone counts in none, as no run writes it by itself.
bool Countable(const TContentsEntry& entry) {
    return (entry.IsFile() && !EndsUnnamed(entry.Path)) || entry.Kind == TListedKind::Group;
}

} // namespace

TContentsChoice::TContentsChoice(const TContents& contents) : Contents(&contents) {
    const std::size_t slots = contents.Count() + 1;
    Own.assign(slots, 0);
    Counted.assign(slots, 0);
    CheckedKids.assign(slots, 0);
    PartialKids.assign(slots, 0);
    for (const TContentsEntry& entry : contents.All())
        if (Countable(entry))
            ++Counted[Slot(entry.Parent)];
}

bool TContentsChoice::Counts(std::size_t slot) const {
    if (slot == 0)
        return true;
    return Countable(Contents->Entry(static_cast<std::uint32_t>(slot - 1)));
}

TCheck TContentsChoice::StateAt(std::size_t slot) const {
    if (Counted[slot] == 0)
        return Own[slot] ? TCheck::Checked : TCheck::Unchecked;
    if (CheckedKids[slot] == Counted[slot])
        return TCheck::Checked;
    return CheckedKids[slot] == 0 && PartialKids[slot] == 0 ? TCheck::Unchecked : TCheck::Partial;
}

TCheck TContentsChoice::Check(std::int32_t index) const {
    const std::size_t slot = Slot(index);
    if (Counts(slot))
        return StateAt(slot);
    const TCheck group = StateAt(Slot(Contents->Entry(static_cast<std::uint32_t>(index)).Parent));
    return group == TCheck::Checked ? TCheck::Checked : TCheck::Unchecked;
}

void TContentsChoice::SetChecked(std::int32_t index, bool checked) {
    const std::size_t slot = Slot(index);
    if (!Counts(slot))
        return;
    const TCheck before = StateAt(slot);
    // The entry and all below it: the slots of its descendants follow its own.
    const std::size_t end = index == ContentsRoot
                                ? Own.size()
                                : Contents->Entry(static_cast<std::uint32_t>(index)).End + 1;
    for (std::size_t s = slot; s < end; ++s) {
        if (s > 0 && Own[s] != checked &&
            Contents->Entry(static_cast<std::uint32_t>(s - 1)).IsFile() &&
            Countable(Contents->Entry(static_cast<std::uint32_t>(s - 1))))
            Files = checked ? Files + 1 : Files - 1;
        Own[s] = checked;
        CheckedKids[s] = checked ? Counted[s] : 0;
        PartialKids[s] = 0;
    }
    // Each group above takes the change of its child's state, as far as its own changes.
    TCheck was = before, now = StateAt(slot);
    for (std::int32_t at = index; at != ContentsRoot && was != now;) {
        const std::int32_t parent = Contents->Entry(static_cast<std::uint32_t>(at)).Parent;
        const std::size_t up = Slot(parent);
        const TCheck upWas = StateAt(up);
        for (const auto& [state, step] : {std::pair{was, -1}, std::pair{now, 1}}) {
            if (state == TCheck::Checked)
                CheckedKids[up] += static_cast<std::uint32_t>(step);
            else if (state == TCheck::Partial)
                PartialKids[up] += static_cast<std::uint32_t>(step);
        }
        was = upWas;
        now = StateAt(up);
        at = parent;
    }
}

std::vector<std::string> TContentsChoice::Selection() const {
    const std::vector<TContentsEntry>& entries = Contents->All();
    std::vector<std::string> paths;
    for (std::uint32_t i = 0; i < entries.size();) {
        const TContentsEntry& entry = entries[i];
        const std::size_t slot = Slot(static_cast<std::int32_t>(i));
        if (!Counts(slot)) {
            ++i;
            continue;
        }
        const TCheck state = StateAt(slot);
        // A group its path cannot name alone has what it holds named one by one, as has a
        // group partly checked.
        if (state == TCheck::Partial || (state == TCheck::Checked && EndsUnnamed(entry.Path))) {
            ++i;
            continue;
        }
        if (state == TCheck::Checked)
            AppendEscaped(entry.Path, paths.emplace_back());
        i = entry.End;
    }
    return paths;
}

} // namespace dorvane
