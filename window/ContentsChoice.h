// The entries of an archive checked for unpacking, and the selected paths a run takes for them.
#pragma once

#include "window/Contents.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

enum class TCheck : std::uint8_t { Unchecked, Partial, Checked };

// The check boxes over one TContents, which must outlive it; all unchecked at first. Files and
// the groups the walk enters are checked; a group is Checked when all it holds is, Partial when
// some of it is (an empty group keeps its own box). Skipped and unknown entries, and files whose
// path ends in an empty name (named "" or ending in '/'), are written by no run alone: they show
// Checked while their group (or, at the top, everything) is, are never named in the Selection
// and count in no group's state, and checking one alone does nothing. A group whose path ends so
// is never named either: what it holds is, one by one.
class TContentsChoice {
public:
    explicit TContentsChoice(const TContents& contents);

    // An entry's state, or with ContentsRoot the whole archive's.
    TCheck Check(std::int32_t index) const;
    // Checks or unchecks an entry and everything below it (ContentsRoot: everything), and brings
    // the groups above it to their children's state.
    void SetChecked(std::int32_t index, bool checked);

    // The archive paths that select exactly the checked files, for TRunInput::Selection: a
    // group checked whole by its own path, alone; every '*', '?', '[' and '\' of a name escaped
    // by a backslash, so that it matches only itself. Empty when nothing is checked.
    std::vector<std::string> Selection() const;
    // How many files are checked.
    std::uint32_t CheckedFiles() const { return Files; }

private:
    // The root's counts sit at slot 0, entry i's at i + 1.
    static std::size_t Slot(std::int32_t index) { return static_cast<std::size_t>(index + 1); }
    bool Counts(std::size_t slot) const;
    TCheck StateAt(std::size_t slot) const;

    const TContents* Contents;
    // Per holder: its own box (what an empty group or a file shows), how many of its children
    // count in its state, and how many of those are checked and partly checked.
    std::vector<std::uint8_t> Own;
    std::vector<std::uint32_t> Counted;
    std::vector<std::uint32_t> CheckedKids;
    std::vector<std::uint32_t> PartialKids;
    std::uint32_t Files = 0;
};

} // namespace dorvane
