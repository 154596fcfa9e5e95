/*
 * Words a run's progress and its closing tally in Russian, with no state beyond one shared locale.
 * Progress text stands alone, while the closing summary is built from the size and duration
 * helpers. Both of these choose their unit by the rounded value, so a figure never shows as a full
 * next unit.
 */
#include "ui/RunTexts.h"

#include <QLocale>
#include <cmath>

namespace dorvane {

namespace {

// Fixed rather than taken from the system, so digits and decimal commas match the Russian wording
// on every machine.
const QLocale& Russian() {
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// The genitive after "из": "из 1 файла", "из 21 файла", but "из 11 файлов", "из 5 файлов".
QString FilesAfterOf(std::uint32_t count) {
    return count % 10 == 1 && count % 100 != 11 ? QStringLiteral("файла")
                                                : QStringLiteral("файлов");
}

} // namespace

QString OverallText(const TRunProgress& progress) {
    const QLocale& ru = Russian();
    // Until the total is counted, neither it nor the percentage is used; only the files done are
    // shown.
    if (!progress.Counted)
        return QStringLiteral("Файлов: %1").arg(ru.toString(progress.FilesDone));
    return QStringLiteral("%1 из %2 %3 · %4 %")
        .arg(ru.toString(progress.FilesDone), ru.toString(progress.FilesTotal),
             FilesAfterOf(progress.FilesTotal), ru.toString(progress.Percent()));
}

QString SizeText(std::uint64_t bytes) {
    static const char16_t* const units[] = {u"КБ", u"МБ", u"ГБ", u"ТБ"};
    if (bytes < 1024)
        return QStringLiteral("%1 Б").arg(Russian().toString(static_cast<qulonglong>(bytes)));
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Rounded as shown, so that 1023.96 KiB reads "1,0 МБ" rather than "1 024,0 КБ".
    while (std::round(value * 10) / 10 >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(Russian().toString(value, 'f', 1),
                                       QString::fromUtf16(units[unit]));
}

QString DurationText(double seconds) {
    seconds = std::max(0.0, seconds);
    // A quick run would read "0,0 с": below a second, hundredths.
    if (std::round(seconds * 100) / 100 < 1)
        return QStringLiteral("%1 с").arg(Russian().toString(seconds, 'f', 2));
    // Tested as rounded: 59.96 gives 60.0, fails here and reads "1 мин 00 с", not "60,0 с".
    if (std::round(seconds * 10) / 10 < 60)
        return QStringLiteral("%1 с").arg(Russian().toString(seconds, 'f', 1));
    // Rounding to whole seconds before splitting keeps the remainder below 60: 119.7 becomes 120,
    // "2 мин 00 с".
    const auto whole = static_cast<long long>(std::llround(seconds));
    return QStringLiteral("%1 мин %2 с")
        .arg(Russian().toString(whole / 60))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString SummaryText(const TRunTally& tally, double seconds) {
    const QLocale& ru = Russian();
    return QStringLiteral("Файлов: %1, папок: %2, %3 за %4")
        .arg(ru.toString(tally.Files), ru.toString(tally.Folders), SizeText(tally.Bytes),
             DurationText(seconds));
}

} // namespace dorvane
