// The terminal's status line: progress text and a path cut in the middle to fit.
#pragma once

#include "archive/RunProgress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dorvane {

// The width a status line assumes when the terminal does not tell its own.
inline constexpr std::size_t DefaultTerminalWidth = 80;

// How far a run has got, as the status line opens: "N/M files P%" for an archive run whose
// catalogue was counted, "N files" for one that could not be, "P%" of the file at hand for a
// single-file run (`fileMax` and `filePos`), or nothing yet.
std::string ProgressText(const std::optional<TRunProgress>& run, std::uint32_t fileMax,
                         std::uint32_t filePos);

// `text` in at most `width` characters (UTF-8 code points, never a part of one): cut in the
// middle, where "..." stands for what was left out, so that both the start of a path and its
// name stay in sight.
std::string FitMiddle(const std::string& text, std::size_t width);

// The status line for a terminal `columns` wide: the progress, then the path fitted to what is
// left. It stays short of the last column, so that the terminal never wraps it onto a second
// row that a redraw could not clear.
std::string StatusLine(const std::string& progress, const std::string& path, std::size_t columns);

} // namespace dorvane
