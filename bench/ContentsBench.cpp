// Times what the window does with an archive's contents: reading the tree, filtering, checking.
//
//   dorvane-contents-bench ARCHIVE [ROUNDS]
// Prints, for each step, the median over the rounds (5 unless given) in milliseconds, and what
// the step found, so that a faster step that finds less shows.
#include "window/Contents.h"
#include "window/ContentsChoice.h"
#include "window/ContentsFilter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace dorvane;

namespace {

// The median time of `rounds` calls of `step`, in milliseconds.
double MedianMs(int rounds, const std::function<void()>& step) {
    // Every round's time is kept and the median is taken at the end, so one slow first call barely
    // moves the result.
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    // An odd count gives the true middle; an even one gives the upper of the two middle values, so
    // 4 rounds yield the third smallest time. At least one round must have run, or there is no
    // element to index; main refuses a count below 1 before calling.
    return times[times.size() / 2];
}

// Asks the filter about each index from 0 to count - 1, so `count` must be that of the contents
// the filter was built on.
std::size_t ShownCount(const TContentsFilter& filter, std::uint32_t count) {
    std::size_t shown = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        shown += filter.Visible(i) ? 1 : 0;
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: dorvane-contents-bench ARCHIVE [ROUNDS]\n");
        return 2;
    }
    const std::string archive = argv[1];
    // atoi gives 0 for a word that is no number, so such an argument is refused by the check below
    // together with zero and negative counts.
    const int rounds = argc == 3 ? std::atoi(argv[2]) : 5;
    if (rounds <= 0) {
        std::fprintf(stderr, "dorvane-contents-bench: the rounds must be a positive number\n");
        return 2;
    }

    TContents contents;
    // Each round replaces the contents, and the last reading is the one that the error check and
    // all later steps use.
    const double read = MedianMs(rounds, [&] { contents = TContents::Read(archive); });
    if (!contents.ErrorText().empty()) {
        std::fprintf(stderr, "dorvane-contents-bench: %s: %s\n", contents.ErrorFile().c_str(),
                     contents.ErrorText().c_str());
        return 1;
    }
    const std::uint32_t count = contents.Count();
    std::printf("%-34s %9.2f ms  %u entries\n", "read the contents", read, count);

    std::vector<TContentsFilter> filters;
    // Room for one filter a round is taken beforehand, so no timed emplace_back also pays for
    // growing the vector and moving earlier filters.
    filters.reserve(static_cast<std::size_t>(rounds));
    const double setUp = MedianMs(rounds, [&] { filters.emplace_back(contents); });
    std::printf("%-34s %9.2f ms\n", "set the filter up", setUp);
    TContentsFilter& filter = filters.front();

    // One flag per entry, all set, so that no closed group hides rows from the count below.
    const std::vector<bool> allOpen(count, true);
    struct TStep {
        const char* Name;
        const char* Text;
    };
    // The steps share one filter and run in this order: clearing comes last, so its first round
    // has the `**` pattern to undo.
    const TStep steps[] = {
        {"filter by a plain text", "f12"},
        {"filter by a Cyrillic text", "Файл"},
        {"filter by a pattern with **", "**/f1*.txt"},
        {"clear the filter", ""},
    };
    for (const TStep& step : steps) {
        const double ms = MedianMs(rounds, [&] { filter.SetFilter(step.Text); });
        std::size_t rows = 0;
        const double flat = MedianMs(rounds, [&] { rows = filter.Rows(allOpen).size(); });
        std::printf("%-34s %9.2f ms  %zu shown; rows, all open: %.2f ms, %zu\n", step.Name, ms,
                    ShownCount(filter, count), flat, rows);
    }

    TContentsChoice choice(contents);
    std::size_t paths = 0;
    // Both calls are timed together. Checking comes second, so every round ends with the root
    // checked and CheckedFiles reports on that state.
    const double checkAll = MedianMs(rounds, [&] {
        choice.SetChecked(ContentsRoot, false);
        choice.SetChecked(ContentsRoot, true);
    });
    std::printf("%-34s %9.2f ms  %u files\n", "uncheck and check everything", checkAll,
                choice.CheckedFiles());
    // One file of every group left out: each group partly checked, every file named.
    const double partial = MedianMs(rounds, [&] {
        // Checking the root again undoes the previous round's unchecking, so each round does the
        // same work; its cost is part of the time.
        choice.SetChecked(ContentsRoot, true);
        // Only the root's direct children are visited. One without children is passed over, since
        // taking its first child would index an empty list.
        for (const std::uint32_t group : contents.Children(ContentsRoot))
            if (!contents.Children(static_cast<std::int32_t>(group)).empty())
                choice.SetChecked(static_cast<std::int32_t>(
                                      contents.Children(static_cast<std::int32_t>(group))[0]),
                                  false);
        paths = choice.Selection().size();
    });
    std::printf("%-34s %9.2f ms  %zu paths\n", "uncheck one a group, the selection", partial,
                paths);
    return 0;
}
