// Matching item names against selected paths: shell patterns on code points, plain names looked up.
#include "archive/PathSelection.h"

#include "platform/CaseFold.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace dorvane {

namespace {

// UTF-8 as code points, folded when `fold`. A byte that starts no valid sequence stands for
// itself, as a value no valid sequence gives, so that it matches only the same byte.
std::u32string CodePoints(std::string_view text, bool fold = false) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8Sequence(text, i, c);
        if (length == 0) {
            out.push_back(0xDC00 + static_cast<unsigned char>(text[i])); // a lone surrogate
            ++i;
            continue;
        }
        out.push_back(fold ? FoldCase(c) : c);
        i += length;
    }
    return out;
}

// Whether a code point from `low` to `high` folds to `c`, itself folded.
bool RangeFoldsTo(char32_t low, char32_t high, char32_t c) {
    if (low <= c && c <= high)
        return true; // a folded code point folds to itself
    // The others that fold to `c` are capitals: only those few are tried.
    for (char32_t d = low; d <= high && d < FoldedBelow; ++d)
        if (FoldCase(d) == c)
            return true;
    return false;
}

// Matches the set opening at pattern[at] ('[') against `c` (folded when `fold`, and the set's
// members with it). False when the set is never closed: the '[' is then an ordinary character.
// `end` is where the pattern goes on after it.
bool MatchSet(const std::u32string& pattern, std::size_t at, char32_t c, bool fold,
              std::size_t& end, bool& matched) {
    std::size_t i = at + 1;
    const bool negated = i < pattern.size() && (pattern[i] == U'!' || pattern[i] == U'^');
    if (negated)
        ++i;
    // One character of the set, a backslash making the next one literal.
    const auto take = [&](char32_t& out) {
        if (pattern[i] == U'\\' && i + 1 < pattern.size())
            ++i;
        out = pattern[i++];
    };
    bool in = false;
    for (bool first = true;; first = false) {
        if (i >= pattern.size())
            return false;
        if (pattern[i] == U']' && !first)
            break;
        char32_t low = 0;
        take(low);
        char32_t high = low;
        if (i + 1 < pattern.size() && pattern[i] == U'-' && pattern[i + 1] != U']') {
            ++i;
            take(high);
        }
        if (fold ? RangeFoldsTo(low, high, c) : low <= c && c <= high)
            in = true;
    }
    end = i + 1;
    matched = in != negated;
    return true;
}

// Whether `pattern` matches `name`; with `fold`, the name comes folded and the pattern's
// characters are folded as they are compared.
bool MatchPoints(const std::u32string& pattern, const std::u32string& name, bool fold = false) {
    std::size_t p = 0, n = 0;
    // Where the last '*' was, and how much of the name it has taken so far.
    std::size_t starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char32_t c = pattern[p];
            std::size_t end = 0;
            bool inSet = false;
            if (c == U'*') {
                starP = ++p;
                starN = n;
                continue;
            }
            if (c == U'?') {
                ++p;
                ++n;
                continue;
            }
            if (c == U'[' && MatchSet(pattern, p, name[n], fold, end, inSet)) {
                if (inSet) {
                    p = end;
                    ++n;
                    continue;
                }
            } else {
                const bool escaped = c == U'\\' && p + 1 < pattern.size();
                const char32_t literal = pattern[p + (escaped ? 1 : 0)];
                if ((fold ? FoldCase(literal) : literal) == name[n]) {
                    p += escaped ? 2 : 1;
                    ++n;
                    continue;
                }
            }
        }
        // No match here: the last '*' takes one more character, if there was one.
        if (starP == std::u32string::npos)
            return false;
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

// The names of a path, split at every '/', and with `backslashSeparates` at every '\\' too: an
// item's name holding one is written into folders where the system takes it as a separator.
std::vector<std::string_view> SplitPath(std::string_view path, bool backslashSeparates = false) {
    const std::string_view separators = backslashSeparates ? "/\\" : "/";
    std::vector<std::string_view> names;
    for (std::size_t from = 0;;) {
        const std::size_t cut = path.find_first_of(separators, from);
        names.push_back(path.substr(from, cut - from));
        if (cut == std::string_view::npos)
            return names;
        from = cut + 1;
    }
}

// A selected path's patterns, split at each '/' no backslash escapes, or with
// `backslashSeparates` at each '/' and '\\'; trailing separators left out.
std::vector<std::string> SplitPattern(std::string_view text, bool backslashSeparates) {
    std::vector<std::string> names(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (backslashSeparates && text[i] == '\\') {
            names.emplace_back();
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            names.back() += text.substr(i, 2);
            ++i;
        } else if (text[i] == '/') {
            names.emplace_back();
        } else {
            names.back() += text[i];
        }
    }
    while (!names.empty() && names.back().empty())
        names.pop_back();
    return names;
}

} // namespace

bool MatchName(std::string_view pattern, std::string_view name) {
    return MatchPoints(CodePoints(pattern), CodePoints(name));
}

namespace {

// A pattern that matches one name only (no '*', '?' or '[' that a backslash does not make
// literal): that name, as code points.
std::optional<std::u32string> LiteralOf(const std::u32string& pattern) {
    std::u32string literal;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == U'*' || pattern[i] == U'?' || pattern[i] == U'[')
            return std::nullopt;
        if (pattern[i] == U'\\' && i + 1 < pattern.size())
            ++i;
        literal += pattern[i];
    }
    return literal;
}

} // namespace

TPathPattern::TPathPattern(std::string_view pattern, TPathRules rules)
    : IgnoreCase(rules.IgnoreCase), BackslashSeparates(rules.BackslashSeparates) {
    for (const std::string& name : SplitPattern(pattern, rules.BackslashSeparates)) {
        AnyNames.push_back(name == "**");
        Names.push_back(CodePoints(name));
    }
}

void TPathPattern::Close(TStates& states) const {
    // Each state a "**" adds is one past it: ascending, so one pass sees what it adds.
    for (std::size_t at = 0; at < states.size(); ++at) {
        const std::uint32_t k = states[at];
        if (k < Names.size() && AnyNames[k] && (at + 1 == states.size() || states[at + 1] != k + 1))
            states.insert(states.begin() + static_cast<std::ptrdiff_t>(at) + 1, k + 1);
    }
}

TPathPattern::TStates TPathPattern::Start() const {
    TStates states{0};
    Close(states);
    return states;
}

void TPathPattern::StepName(const TStates& from, const std::u32string& name, TStates& to) const {
    to.clear();
    for (const std::uint32_t k : from) {
        if (k >= Names.size())
            continue;
        // A "**" takes the name and stays; Close passes it on for matching none.
        std::uint32_t next = k;
        if (!AnyNames[k]) {
            if (!MatchPoints(Names[k], name, IgnoreCase))
                continue;
            next = k + 1;
        }
        // Each of the ascending states gives itself or one past it: ascending but for repeats.
        if (to.empty() || to.back() < next)
            to.push_back(next);
    }
    Close(to);
}

void TPathPattern::Step(const TStates& from, std::string_view name, TStates& to) const {
    if (from.empty()) { // nothing further can match: the name need not be decoded
        to.clear();
        return;
    }
    if (name.find_first_of(BackslashSeparates ? "/\\" : "/") == std::string_view::npos) {
        StepName(from, CodePoints(name, IgnoreCase), to);
        return;
    }
    TStates here = from;
    for (const std::string_view part : SplitPath(name, BackslashSeparates)) {
        StepName(here, CodePoints(part, IgnoreCase), to);
        here = to;
    }
}

bool TPathPattern::Matches(const TStates& states) const {
    return !states.empty() && states.back() == Names.size();
}

bool MatchPath(std::string_view pattern, std::string_view path, TPathRules rules) {
    const TPathPattern compiled(pattern, rules);
    TPathPattern::TStates states = compiled.Start(), next;
    for (const std::string_view name : SplitPath(path, rules.BackslashSeparates)) {
        compiled.Step(states, name, next);
        std::swap(states, next);
    }
    return compiled.Matches(states);
}

bool LeavesASetOpen(std::string_view path, TPathRules rules) {
    for (const std::string& name : SplitPattern(path, rules.BackslashSeparates)) {
        const std::u32string pattern = CodePoints(name);
        // Read as MatchPoints reads it: a backslash makes the next character literal, and a set
        // that closes takes in every '[' and ']' before its end.
        for (std::size_t p = 0; p < pattern.size();) {
            std::size_t end = 0;
            bool matched = false;
            if (pattern[p] == U'[') {
                if (!MatchSet(pattern, p, U'\0', false, end, matched))
                    return true;
                p = end;
            } else {
                p += pattern[p] == U'\\' && p + 1 < pattern.size() ? 2 : 1;
            }
        }
    }
    return false;
}

TPathSelection::TPathSelection(const std::vector<std::string>& paths, TPathRules rules)
    : IgnoreCase(rules.IgnoreCase), BackslashSeparates(rules.BackslashSeparates) {
    for (const std::string& text : paths) {
        const auto k = static_cast<std::uint32_t>(Paths.size());
        const std::vector<std::string> split = SplitPattern(text, rules.BackslashSeparates);
        TPath path{text, {}, {}, std::nullopt, false};
        if (std::find(split.begin(), split.end(), "**") != split.end()) {
            // Its names may stand at any level: neither looked up by level nor matched by one.
            path.Levels.emplace(text, rules);
            Paths.push_back(std::move(path));
            continue;
        }
        // Decoded once: every path the run reaches is matched against them.
        for (const std::string& name : split)
            path.Names.push_back(CodePoints(name));
        for (std::size_t level = 0; level < path.Names.size(); ++level) {
            const std::optional<std::u32string> only = LiteralOf(path.Names[level]);
            path.Literal.push_back(only.has_value());
            if (!only)
                continue;
            if (Literals.size() <= level)
                Literals.resize(level + 1);
            // Folded as every name looked up is.
            std::u32string key = *only;
            if (IgnoreCase)
                std::transform(key.begin(), key.end(), key.begin(), FoldCase);
            Literals[level][key].push_back(k); // in order: k only grows
        }
        Paths.push_back(std::move(path));
    }
}

void TPathSelection::Sort(TSelectionPlace& place, std::uint32_t k) const {
    const TPath& path = Paths[k];
    if (path.Names.size() <= place.Depth)
        place.Selected = true;
    else if (path.Literal[place.Depth])
        place.LiteralNext.push_back(k);
    else
        place.WildNext.push_back(k);
}

TSelectionPlace TPathSelection::Root() const {
    TSelectionPlace root;
    for (std::uint32_t k = 0; k < Paths.size(); ++k) {
        // One that matches the root itself ("**") is met with the first item it selects.
        if (Paths[k].Levels)
            root.LevelsNext.push_back({k, Paths[k].Levels->Start()});
        else
            Sort(root, k);
    }
    return root;
}

template <class TOnSelected>
TPathFit TPathSelection::Fit(const TSelectionPlace& group, std::string_view name,
                             TSelectionPlace* sub, TOnSelected onSelected) const {
    if (Paths.empty())
        return TPathFit::Selected;
    // The paths that select the root select everything it holds.
    if (group.Depth == 0 && group.Selected)
        for (std::uint32_t k = 0; k < Paths.size(); ++k)
            if (!Paths[k].Levels && Paths[k].Names.empty())
                onSelected(k);
    // Not copied: a long list of paths would cost every item its length.
    const TSelectionPlace* at = &group;
    TSelectionPlace place;
    // A name holding '/' stands for as many levels as it has names.
    for (const std::string_view part : SplitPath(name, BackslashSeparates)) {
        const TSelectionPlace& here = *at;
        const std::u32string points = CodePoints(part, IgnoreCase);
        std::vector<std::uint32_t> matched;
        // The paths naming this very name are looked up, not matched one by one: a long list
        // of plain paths costs each item one look-up.
        if (here.Depth < Literals.size() && !here.LiteralNext.empty()) {
            const auto it = Literals[here.Depth].find(points);
            if (it != Literals[here.Depth].end()) {
                const std::vector<std::uint32_t>& named = it->second;
                const std::vector<std::uint32_t>& leads = here.LiteralNext;
                const bool fewerNamed = named.size() < leads.size();
                for (const std::uint32_t k : fewerNamed ? named : leads)
                    if (std::binary_search(fewerNamed ? leads.begin() : named.begin(),
                                           fewerNamed ? leads.end() : named.end(), k))
                        matched.push_back(k);
            }
        }
        for (const std::uint32_t k : here.WildNext)
            if (MatchPoints(Paths[k].Names[here.Depth], points, IgnoreCase))
                matched.push_back(k);
        std::sort(matched.begin(), matched.end());
        TSelectionPlace next;
        next.Depth = here.Depth + 1;
        next.Selected = here.Selected;
        for (const std::uint32_t k : matched) {
            Sort(next, k);
            if (Paths[k].Names.size() == next.Depth)
                onSelected(k);
        }
        for (const TLevelsPlace& levels : here.LevelsNext) {
            const TPathPattern& pattern = *Paths[levels.Path].Levels;
            TPathPattern::TStates states;
            pattern.StepName(levels.States, points, states);
            if (states.empty())
                continue;
            if (pattern.Matches(states)) {
                // It selects everything below: followed no further, it leaves the places below
                // alike whatever way led to them.
                next.Selected = true;
                onSelected(levels.Path);
                continue;
            }
            next.LevelsNext.push_back({levels.Path, std::move(states)});
        }
        place = std::move(next);
        at = &place;
    }
    const TPathFit fit =
        place.Selected ? TPathFit::Selected
        : place.LiteralNext.empty() && place.WildNext.empty() && place.LevelsNext.empty()
            ? TPathFit::Outside
            : TPathFit::OnTheWay;
    if (sub)
        *sub = std::move(place);
    return fit;
}

TPathFit TPathSelection::Judge(const TSelectionPlace& group, std::string_view name,
                               TSelectionPlace* sub) const {
    return Fit(group, name, sub, [](std::uint32_t) {});
}

TPathFit TPathSelection::Reach(const TSelectionPlace& group, std::string_view name,
                               TSelectionPlace* sub) {
    return Fit(group, name, sub, [this](std::uint32_t k) { Paths[k].Met = true; });
}

std::vector<std::string> TPathSelection::Unmatched() const {
    std::vector<std::string> unmatched;
    for (const TPath& p : Paths)
        if (!p.Met)
            unmatched.push_back(p.Text);
    return unmatched;
}

} // namespace dorvane
