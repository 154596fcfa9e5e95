// The Russian texts both windows show about a run as a whole: overall progress and the summary.
#pragma once

#include "archive/RunProgress.h"

#include <cstdint>
#include <string>

namespace dorvane {

// The windows' texts about a run as a whole, in Russian with Russian number forms, in UTF-8.
// Both windows show them, so they are made here, once, without any toolkit.

// The status bar's overall field: "1 234 из 5 678 файлов · 21 %", or "Файлов: 1 234" when the
// archive's files could not be counted beforehand.
std::string OverallText(const TRunProgress& progress);

// The completion box's second line: "Файлов: 1 234, папок: 56, 3,4 ГБ за 12,3 с", with the
// files left as they were after the folders when there are any: "..., папок: 56, не заменено: 3,
// 3,4 ГБ за 12,3 с".
std::string SummaryText(const TRunTally& tally, double seconds);

// What a test read: "Проверено файлов: 1 234, 3,4 ГБ за 12,3 с".
std::string TestedText(const TRunTally& tally, double seconds);

// What a stopped run did: the files the walk handled (written, kept or passed over) of those it
// would have reached, then the tally as SummaryText gives it: "Прервано: 120 из 5 678 файлов,
// папок: 5, 3,4 ГБ за 12,3 с", or "Прервано: файлов: 120, ..." when they were not counted.
std::string StoppedText(const TRunTally& tally, const TRunProgress& progress, double seconds);

// A byte count as "512 Б", "3,4 ГБ".
std::string SizeText(std::uint64_t bytes);

// A run's time as "0,04 с", "12,3 с", "2 мин 05 с".
std::string DurationText(double seconds);

// A whole number as Russian writes it: thousands grouped with a no-break space (U+00A0),
// "1 234", from four digits on.
std::string RussianNumber(std::uint64_t value);

// A number with `decimals` digits after a decimal comma, the whole part grouped as above:
// "1 234,5". Rounded to the nearest, a tie away from zero.
std::string RussianDecimal(double value, int decimals);

} // namespace dorvane
