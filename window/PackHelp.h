// What each note and error of a packing run means, in Russian, and what the user can try.
#pragma once

#include <string>
#include <string_view>

namespace dorvane {

// A plain Russian explanation of a packing note (TRunNote::Text, as the repacker words it);
// empty for a text it does not know.
std::string PackNoteHelp(std::string_view note);
// Whether the note says its file was left out of the copy (rather than packed with a loss, or a
// folder not read).
bool NoteLeavesFileOut(std::string_view note);
// A plain Russian explanation of a packing run's error text, with or without its full stop: the
// packer's own, and the others as a packing meets them; empty for a text it does not know.
std::string PackErrorHelp(std::string_view text);

} // namespace dorvane
