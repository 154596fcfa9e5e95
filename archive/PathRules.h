// How the paths a user gives to select archive items are read.
#pragma once

namespace dorvane {

// How the paths a user gives are read, where they follow the system's own ways with file names.
struct TPathRules {
    // '\' stands between names as '/' does, and makes no character literal: a literal '*', '?'
    // or '[' is then written as a set ("[*]").
    bool BackslashSeparates = false;
    // Names match whatever the case of their letters (as FoldCase folds them).
    bool IgnoreCase = false;
};

} // namespace dorvane
