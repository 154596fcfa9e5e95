#pragma once

#include "archive/RunProgress.h"

#include <QString>

namespace dorvane {

// The window's texts about a run as a whole, in Russian with Russian number forms.

// The status bar's overall field: "1 234 из 5 678 файлов · 21 %", or "Файлов: 1 234" when the
// archive's files could not be counted beforehand.
QString OverallText(const TRunProgress& progress);

// The completion box's second line: "Файлов: 1 234, папок: 56, 3,4 ГБ за 12,3 с".
QString SummaryText(const TRunTally& tally, double seconds);

// A byte count as "512 Б", "3,4 ГБ".
QString SizeText(std::uint64_t bytes);

// A run's time as "0,04 с", "12,3 с", "2 мин 05 с".
QString DurationText(double seconds);

} // namespace dorvane
