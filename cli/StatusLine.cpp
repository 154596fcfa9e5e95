// The terminal's status line: progress text and a path cut in the middle to fit.
#include "cli/StatusLine.h"

#include <algorithm>
#include <vector>

namespace dorvane {

namespace {

// Where each character of `text` starts, and its end last.
std::vector<std::size_t> CharacterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) // not a continuation byte
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

} // namespace

std::string ProgressText(const std::optional<TRunProgress>& run, std::uint32_t fileMax,
                         std::uint32_t filePos) {
    if (run) {
        const std::string done = std::to_string(run->FilesDone);
        if (!run->Counted)
            return done + " files";
        return done + "/" + std::to_string(run->FilesTotal) + " files " +
               std::to_string(run->Percent()) + "%";
    }
    if (fileMax > 0 && filePos > 0)
        return std::to_string(std::uint64_t(filePos) * 100 / fileMax) + "%";
    return {};
}

std::string FitMiddle(const std::string& text, std::size_t width) {
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const std::size_t count = starts.size() - 1;
    if (count <= width)
        return text;
    const std::string gap = "...";
    if (width <= gap.size())
        return text.substr(0, starts[width]);
    // The end holds the name, so it keeps the larger share.
    const std::size_t kept = width - gap.size(), head = kept / 3, tail = kept - head;
    return text.substr(0, starts[head]) + gap + text.substr(starts[count - tail]);
}

std::string StatusLine(const std::string& progress, const std::string& path, std::size_t columns) {
    const std::size_t width = columns > 0 ? columns - 1 : 0;
    std::string line = FitMiddle(progress, width);
    const std::size_t used = CharacterStarts(line).size() - 1;
    // A path cut to a few characters tells nothing: then the progress stands alone.
    constexpr std::size_t ShortestPath = 8;
    if (!path.empty() && width >= used + 1 + ShortestPath) {
        if (!line.empty())
            line += ' ';
        line += FitMiddle(path, width - (used + (used > 0 ? 1 : 0)));
    }
    return line;
}

} // namespace dorvane
