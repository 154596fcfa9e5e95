// What each error a run can end with means, in Russian, and what the user can try.
#pragma once

#include <string>
#include <string_view>

namespace dorvane {

// A plain Russian explanation of a run's error text (as RunError carries it, in English, with
// or without its full stop) and what to try; empty for a text it does not know.
std::string ErrorHelp(std::string_view text);

// The same for a test of an archive or a ZL file, which writes nothing.
std::string TestErrorHelp(std::string_view text);

} // namespace dorvane
