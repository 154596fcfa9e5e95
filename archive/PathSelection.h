#pragma once

#include <cstddef>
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

// How a path in an archive ('/' between names) stands to the paths selected.
enum class TPathFit {
    Outside,
    OnTheWay, // a group whose names match the first names of a longer selected path
    Selected, // it, or a group above it, is named by a selected path
};

// The paths a run was asked for, each matched name by name against an archive path, with the
// ones the run has met so far. With none, every path is selected.
class TPathSelection {
public:
    TPathSelection() = default;
    explicit TPathSelection(const std::vector<std::string>& paths);

    bool All() const { return Paths.empty(); }
    TPathFit Judge(std::string_view path) const;
    // Judges a path the run has reached: every selected path that selects it is met.
    TPathFit Reach(std::string_view path);
    // The selected paths met by nothing, in the order given.
    std::vector<std::string> Unmatched() const;

private:
    struct TPath {
        std::string Text;                  // as given
        std::vector<std::u32string> Names; // its patterns, one per name, as code points
        bool Met = false;
    };
    template <class TOnSelected> TPathFit Fit(std::string_view path, TOnSelected onSelected) const;

    std::vector<TPath> Paths;
};

} // namespace dorvane
