// The selected archive paths of a run and how each item stands to them.
#pragma once

#include "archive/PathRules.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// Whether `name` (one path component) matches `pattern` as the shell matches a file name:
// '*' any run of characters, '?' one character, "[...]" one of a set (ranges "a-z", negated by
// a leading '!' or '^', a ']' right after the opening or the negation is one of the set); a
// backslash makes the character after it literal. Characters are UTF-8 code points; a leading
// dot is matched like any other character.
bool MatchName(std::string_view pattern, std::string_view name);

// A pattern for whole paths: split into names at each '/' no backslash escapes (or, by the
// rules, at each '/' and '\\'; trailing ones left out), each name matched as MatchName matches
// (ignoring case by the rules), and "**" as a whole name matching any
// number of names, none included: "**/*.txt" matches "a.txt" and "x/y/a.txt". A path is
// matched name by name as it is walked, so that a tree's entries each cost their own name.
class TPathPattern {
public:
    explicit TPathPattern(std::string_view pattern, TPathRules rules = {});

    // How far along the pattern's names the path so far has gone: the numbers of names matched,
    // ascending, every way at once. Empty when nothing below can match.
    using TStates = std::vector<std::uint32_t>;
    // Where the pattern stands before the first name.
    TStates Start() const;
    // Where it stands once `name` follows `from` ('/' in the name goes down a level, as an
    // archive's walk takes it, and '\\' too where the rules make it a separator). `to` must not be
    // `from`.
    void Step(const TStates& from, std::string_view name, TStates& to) const;
    // Whether the path so far is matched whole.
    bool Matches(const TStates& states) const;

private:
    // A selection steps the names it has decoded already.
    friend class TPathSelection;

    // Adds to `states` the ones each "**" reaches by matching no name.
    void Close(TStates& states) const;
    // Moves on by one name, given as code points (folded where case is ignored).
    void StepName(const TStates& from, const std::u32string& name, TStates& to) const;

    std::vector<std::u32string> Names; // as code points
    std::vector<bool> AnyNames;        // the name is "**"
    bool IgnoreCase = false;
    bool BackslashSeparates = false; // in the names stepped over too
};

// Whether `pattern` (TPathPattern) matches the whole of `path` ('/' between names, and '\\'
// where the rules make it a separator).
bool MatchPath(std::string_view pattern, std::string_view path, TPathRules rules = {});

// Whether a name of the selected path `path` (read by the rules) opens a set with a '[' that no
// ']' closes. Matching takes such a '[' for an ordinary character, but whoever typed it most
// likely meant a set: a path holding one is taken for one that can match nothing.
bool LeavesASetOpen(std::string_view path, TPathRules rules = {});

// How a path in an archive ('/' between names) stands to the paths selected.
enum class TPathFit {
    Outside,
    OnTheWay, // a group whose names match the first names of a longer selected path
    Selected, // it, or a group above it, is named by a selected path
};

// A selected path holding "**" that goes on below a group, and where its pattern stands there.
struct TLevelsPlace {
    std::uint32_t Path = 0; // by its order given
    TPathPattern::TStates States;
    auto operator<=>(const TLevelsPlace&) const = default;
};

// Where a group stands to the paths selected: whether one of them names it or a group above it,
// and which of them go on below it (their first names match its path's names), by whether the
// next name they take is a plain one; the paths holding "**" are each where their pattern stands.
// Everything below the group is judged from this alone, whatever way led to it, and places
// compare so that a pass can tell a group met again from the same place.
struct TSelectionPlace {
    std::uint32_t Depth = 0; // names from the archive's root to the group
    bool Selected = false;
    std::vector<std::uint32_t> LiteralNext; // the selected paths, by their order given
    std::vector<std::uint32_t> WildNext;
    std::vector<TLevelsPlace> LevelsNext; // by their paths' order given
    auto operator<=>(const TSelectionPlace&) const = default;
};

// The paths a run was asked for, each matched name by name against an archive path, with the
// ones the run has met so far. With none, every path is selected.
class TPathSelection {
public:
    TPathSelection() = default;
    explicit TPathSelection(const std::vector<std::string>& paths, TPathRules rules = {});

    bool All() const { return Paths.empty(); }
    // The archive's root group.
    TSelectionPlace Root() const;
    // How the item `name` of the group at `group` stands ('/' in the name goes down a level, and
    // '\\' where the rules make it a separator);
    // `sub`, when given, gets the item's own place, for a group. A pass over a catalogue keeps
    // its groups' places, so that judging an item costs its own name, not its whole path.
    TPathFit Judge(const TSelectionPlace& group, std::string_view name,
                   TSelectionPlace* sub = nullptr) const;
    // Judges an item the run has reached: every selected path that selects it is met.
    TPathFit Reach(const TSelectionPlace& group, std::string_view name,
                   TSelectionPlace* sub = nullptr);
    // The same for a whole path below the root.
    TPathFit Judge(std::string_view path) const { return Judge(Root(), path); }
    TPathFit Reach(std::string_view path) { return Reach(Root(), path); }
    // The selected paths met by nothing, in the order given.
    std::vector<std::string> Unmatched() const;

private:
    struct TPath {
        std::string Text; // as given, for telling the user
        // Without "**": its patterns, one per name, as code points, and whether each matches
        // one name only.
        std::vector<std::u32string> Names;
        std::vector<bool> Literal;
        // With "**", which may take any number of names: matched level by level by its states.
        std::optional<TPathPattern> Levels;
        bool Met = false;
    };
    // Puts path `k` (one without "**"), whose first names match the place's, where it stands
    // there.
    void Sort(TSelectionPlace& place, std::uint32_t k) const;
    // Calls `onSelected` with each selected path that selects the item.
    template <class TOnSelected>
    TPathFit Fit(const TSelectionPlace& group, std::string_view name, TSelectionPlace* sub,
                 TOnSelected onSelected) const;

    std::vector<TPath> Paths;
    bool IgnoreCase = false;
    bool BackslashSeparates = false; // in the items' names too
    // Per level, the paths whose pattern there matches one name only, by that name (folded
    // where case is ignored).
    std::vector<std::map<std::u32string, std::vector<std::uint32_t>>> Literals;
};

} // namespace dorvane
