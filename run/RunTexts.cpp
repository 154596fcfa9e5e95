// The Russian texts about a run as a whole: overall progress, summary, sizes, times and numbers.
#include "run/RunTexts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace dorvane {

namespace {

constexpr const char* NoBreakSpace = "\u00A0";

// Digits grouped by three from the right.
std::string Grouped(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += NoBreakSpace;
        out += digits[i];
    }
    return out;
}

// The genitive after "из": "из 1 файла", "из 21 файла", but "из 11 файлов", "из 5 файлов".
const char* FilesAfterOf(std::uint32_t count) {
    return count % 10 == 1 && count % 100 != 11 ? "файла" : "файлов";
}

// "1 234 из 5 678 файлов".
std::string DoneOfTotal(const TRunProgress& progress) {
    return RussianNumber(progress.FilesDone) + " из " + RussianNumber(progress.FilesTotal) + " " +
           FilesAfterOf(progress.FilesTotal);
}

} // namespace

std::string RussianNumber(std::uint64_t value) {
    return Grouped(std::to_string(value));
}

std::string RussianDecimal(double value, int decimals) {
    // A double's exact decimal expansion ends within 1074 places after the point; written out
    // whole (to_chars: never the C locale's comma), it is rounded here by its first dropped
    // digit, which rounds a tie away from zero as Qt's Russian locale does.
    constexpr int ExactPlaces = 1074;
    std::array<char, 310 + 2 + ExactPlaces> buffer; // the largest double has 309 whole digits
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                      std::chars_format::fixed, ExactPlaces);
    if (error != std::errc())
        return "?"; // infinite or not a number: no run's count or time is either
    const std::string exact(buffer.data(), end);
    const std::size_t point = exact.find('.');
    decimals = std::clamp(decimals, 0, ExactPlaces);
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
    if (exact[point + 1 + decimals] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    const std::size_t whole = digits.size() - static_cast<std::size_t>(decimals);
    std::string text = std::signbit(value) ? "-" : "";
    text += Grouped(digits.substr(0, whole));
    if (decimals > 0)
        text += "," + digits.substr(whole);
    return text;
}

std::string OverallText(const TRunProgress& progress) {
    if (!progress.Counted)
        return "Файлов: " + RussianNumber(progress.FilesDone);
    return DoneOfTotal(progress) + " · " + RussianNumber(progress.Percent()) + " %";
}

std::string SizeText(std::uint64_t bytes) {
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    if (bytes < 1024)
        return RussianNumber(bytes) + " Б";
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Rounded as shown, so that 1023.96 KiB reads "1,0 МБ" rather than "1 024,0 КБ".
    while (std::round(value * 10) / 10 >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return RussianDecimal(value, 1) + " " + units[unit];
}

std::string DurationText(double seconds) {
    seconds = std::max(0.0, seconds);
    // A quick run would read "0,0 с": below a second, hundredths.
    if (std::round(seconds * 100) / 100 < 1)
        return RussianDecimal(seconds, 2) + " с";
    if (std::round(seconds * 10) / 10 < 60)
        return RussianDecimal(seconds, 1) + " с";
    const auto whole = static_cast<long long>(std::llround(seconds));
    char rest[4];
    std::snprintf(rest, sizeof rest, "%02d", static_cast<int>(whole % 60));
    return RussianNumber(static_cast<std::uint64_t>(whole / 60)) + " мин " + rest + " с";
}

namespace {

// What follows the files in a run's summary: ", папок: 56, не заменено: 3, 3,4 ГБ за 12,3 с".
std::string AfterTheFiles(const TRunTally& tally, double seconds) {
    std::string text = ", папок: " + RussianNumber(tally.Folders);
    if (tally.Kept > 0)
        text += ", не заменено: " + RussianNumber(tally.Kept);
    return text + ", " + SizeText(tally.Bytes) + " за " + DurationText(seconds);
}

} // namespace

std::string SummaryText(const TRunTally& tally, double seconds) {
    return "Файлов: " + RussianNumber(tally.Files) + AfterTheFiles(tally, seconds);
}

std::string TestedText(const TRunTally& tally, double seconds) {
    return "Проверено файлов: " + RussianNumber(tally.Files) + ", " + SizeText(tally.Bytes) +
           " за " + DurationText(seconds);
}

std::string StoppedText(const TRunTally& tally, const TRunProgress& progress, double seconds) {
    const std::string files =
        progress.Counted ? DoneOfTotal(progress) : "файлов: " + RussianNumber(progress.FilesDone);
    return "Прервано: " + files + AfterTheFiles(tally, seconds);
}

} // namespace dorvane
