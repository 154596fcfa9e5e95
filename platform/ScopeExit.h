// TScopeExit: an action run when a scope is left by any path.
#pragma once

#include <utility>

namespace dorvane {

// Runs an action when the scope is left, by any path: for the clean-ups that no owning object
// does by itself. The action must not throw.
template <class F> class TScopeExit {
public:
    explicit TScopeExit(F action) : Action(std::move(action)) {}
    ~TScopeExit() { Action(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F Action;
};

} // namespace dorvane
