// The terminal's status line: the progress text, and the path fitted to the width in characters.
#include "cli/StatusLine.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <tuple>

using namespace dorvane;

namespace {

TEST(StatusLine, ProgressTellsFilesOfTheCountOrTheFileAtHand) {
    const std::tuple<std::optional<TRunProgress>, std::uint32_t, std::uint32_t, std::string>
        cases[] = {
            {TRunProgress{true, 3, 12, 50, 200}, 0, 0, "3/12 files 25%"},
            {TRunProgress{true, 0, 0, 0, 0}, 0, 0, "0/0 files 100%"},
            {TRunProgress{false, 7, 0, 0, 0}, 0, 0, "7 files"},
            // The archive's progress wins over the item's.
            {TRunProgress{true, 1, 4, 0, 0}, 10, 5, "1/4 files 25%"},
            {std::nullopt, 200, 50, "25%"},
            {std::nullopt, 200, 0, ""},
            {std::nullopt, 0, 0, ""},
        };
    for (const auto& [run, max, pos, text] : cases)
        EXPECT_EQ(ProgressText(run, max, pos), text) << text;
}

TEST(StatusLine, FitsTheTerminalInCharactersCutInTheMiddle) {
    const std::string path = "/home/u/Kordal/Ресурсы/Имена.txt"; // 32 characters
    struct TCase {
        std::string Progress, Path;
        std::size_t Columns;
        std::string Line;
    };
    const TCase cases[] = {
        {"3/12 files 25%", path, 80, "3/12 files 25% " + path},
        // Exactly as wide as the terminal less its last column, and one short of that.
        {"1%", path, 36, "1% " + path},
        {"1%", path, 35, "1% /home/u/K...l/Ресурсы/Имена.txt"},
        {"", path, 33, path},
        {"", path, 32, "/home/u/K...l/Ресурсы/Имена.txt"},
        {"1%", "Имена", 80, "1% Имена"},
        // Too narrow for a path worth showing: the progress stands alone, cut if need be.
        {"3/12 files 25%", path, 20, "3/12 files 25%"},
        {"3/12 files 25%", path, 8, "3...25%"},
        {"3/12 files 25%", "", 80, "3/12 files 25%"},
        {"", "", 80, ""},
        {"1%", path, 0, ""},
        {"1%", path, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Columns) + " columns");
        EXPECT_EQ(StatusLine(c.Progress, c.Path, c.Columns), c.Line);
    }
    EXPECT_EQ(FitMiddle("ЖЖЖЖЖЖЖЖЖЖ", 10), "ЖЖЖЖЖЖЖЖЖЖ");
    EXPECT_EQ(FitMiddle("ЖЖЖЖЖЖЖЖЖЖ", 9), "ЖЖ...ЖЖЖЖ");
    EXPECT_EQ(FitMiddle("ЖЖЖЖЖЖЖЖЖЖ", 3), "ЖЖЖ");
    EXPECT_EQ(FitMiddle("ЖЖЖЖЖЖЖЖЖЖ", 0), "");
}

} // namespace
