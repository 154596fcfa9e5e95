// The texts about a run as a whole that both windows show: the overall field, the summary, sizes,
// times and Russian number forms.
#include "run/RunTexts.h"

#include <gtest/gtest.h>

using namespace dorvane;

namespace {

// Russian groups thousands with a no-break space (U+00A0).
const std::string Nbsp = "\u00A0";

TRunProgress Counted(std::uint32_t done, std::uint32_t total, std::uint64_t bytesDone,
                     std::uint64_t bytesTotal) {
    return {.Counted = true,
            .FilesDone = done,
            .FilesTotal = total,
            .BytesDone = bytesDone,
            .BytesTotal = bytesTotal};
}

TEST(RunTexts, RussianNumbers) {
    const struct {
        std::uint64_t Value;
        std::string Text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1" + Nbsp + "000"},
        {12345, "12" + Nbsp + "345"},
        {123456, "123" + Nbsp + "456"},
        {1234567, "1" + Nbsp + "234" + Nbsp + "567"},
        {18446744073709551615u, "18" + Nbsp + "446" + Nbsp + "744" + Nbsp + "073" + Nbsp + "709" +
                                    Nbsp + "551" + Nbsp + "615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RussianNumber(c.Value), c.Text) << c.Value;

    const struct {
        double Value;
        int Decimals;
        std::string Text;
    } decimals[] = {
        {0, 2, "0,00"},
        {0.5, 2, "0,50"},
        {0.045, 2, "0,04"}, // the double lies just below 0.045
        {1234.5, 1, "1" + Nbsp + "234,5"},
        {12345.678, 2, "12" + Nbsp + "345,68"},
        {999.96, 1, "1" + Nbsp + "000,0"},
        {-1234.5, 1, "-1" + Nbsp + "234,5"},
        {42, 0, "42"},
        // Ties, exact in binary, go away from zero as in Qt's Russian locale.
        {0.5, 0, "1"},
        {2.5, 0, "3"},
        {0.125, 2, "0,13"},
        {-0.25, 1, "-0,3"},
        {9.995, 2, "9,99"}, // not a tie: the double lies just below
    };
    for (const auto& c : decimals)
        EXPECT_EQ(RussianDecimal(c.Value, c.Decimals), c.Text) << c.Value;
}

TEST(RunTexts, OverallField) {
    const struct {
        TRunProgress Progress;
        std::string Text;
    } cases[] = {
        {Counted(0, 0, 0, 0), "0 из 0 файлов · 100 %"},
        {Counted(0, 1, 0, 10), "0 из 1 файла · 0 %"},
        {Counted(1, 1, 10, 10), "1 из 1 файла · 100 %"},
        {Counted(3, 11, 5, 10), "3 из 11 файлов · 50 %"},
        {Counted(3, 21, 1, 3), "3 из 21 файла · 33 %"},
        {Counted(3, 101, 0, 3), "3 из 101 файла · 0 %"},
        {Counted(3, 111, 2, 3), "3 из 111 файлов · 66 %"},
        {Counted(2, 4, 0, 0), "2 из 4 файлов · 50 %"}, // empty files: counted by files
        {Counted(1234, 5678, 999, 1000), "1" + Nbsp + "234 из 5" + Nbsp + "678 файлов · 99 %"},
        // Files the count did not foresee never show more than the whole.
        {Counted(5, 4, 12, 10), "5 из 4 файлов · 100 %"},
        {TRunProgress{.Counted = false, .FilesDone = 1234}, "Файлов: 1" + Nbsp + "234"},
        {TRunProgress{}, "Файлов: 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverallText(c.Progress), c.Text) << c.Text;
}

TEST(RunTexts, SizesAndTimes) {
    const std::uint64_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB;
    const struct {
        std::uint64_t Bytes;
        std::string Text;
    } sizes[] = {
        {0, "0 Б"},
        {1023, "1" + Nbsp + "023 Б"},
        {KiB, "1,0 КБ"},
        {KiB + KiB / 2, "1,5 КБ"},
        {MiB - 1, "1,0 МБ"}, // rounded as shown, not "1 024,0 КБ"
        {GiB * 34 / 10, "3,4 ГБ"},
        {GiB * 2048, "2,0 ТБ"},
        {GiB * 1024 * 2048, "2" + Nbsp + "048,0 ТБ"},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(SizeText(c.Bytes), c.Text) << c.Bytes;

    const struct {
        double Seconds;
        std::string Text;
    } times[] = {
        {0.0, "0,00 с"},       {0.043, "0,04 с"},
        {0.994, "0,99 с"},     {0.996, "1,0 с"},
        {12.34, "12,3 с"},     {59.9, "59,9 с"},
        {59.96, "1 мин 00 с"}, {125.4, "2 мин 05 с"},
        {3600, "60 мин 00 с"}, {60000, "1" + Nbsp + "000 мин 00 с"},
        {-1, "0,00 с"},
    };
    for (const auto& c : times)
        EXPECT_EQ(DurationText(c.Seconds), c.Text) << c.Seconds;

    EXPECT_EQ(SummaryText({.Files = 1234, .Folders = 56, .Bytes = GiB * 34 / 10}, 12.3),
              "Файлов: 1" + Nbsp + "234, папок: 56, 3,4 ГБ за 12,3 с");
}

// The summary names the files left as they stood, after the folders, only when there are any;
// a stopped run's says how many files the walk handled of how many, in the forms the overall
// field uses, or only how many when they were not counted.
TEST(RunTexts, SummaryOfAFinishedOrAStoppedRun) {
    const std::uint64_t GiB = std::uint64_t{1} << 30;
    const TRunTally tally{.Files = 115, .Folders = 5, .Bytes = GiB * 34 / 10};
    const TRunTally kept{.Files = 1234, .Folders = 56, .Bytes = GiB * 34 / 10, .Kept = 3};
    const TRunTally manyKept{.Files = 0, .Folders = 0, .Bytes = 0, .Kept = 12345};
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {SummaryText(tally, 12.3), "Файлов: 115, папок: 5, 3,4 ГБ за 12,3 с"},
        {SummaryText(kept, 12.3),
         "Файлов: 1" + Nbsp + "234, папок: 56, не заменено: 3, 3,4 ГБ за 12,3 с"},
        {SummaryText(manyKept, 0.5),
         "Файлов: 0, папок: 0, не заменено: 12" + Nbsp + "345, 0 Б за 0,50 с"},
        {StoppedText(tally, Counted(120, 5678, 7, 9), 12.3),
         "Прервано: 120 из 5" + Nbsp + "678 файлов, папок: 5, 3,4 ГБ за 12,3 с"},
        {StoppedText(tally, Counted(0, 1, 0, 9), 12.3),
         "Прервано: 0 из 1 файла, папок: 5, 3,4 ГБ за 12,3 с"},
        {StoppedText(tally, Counted(20, 21, 0, 9), 12.3),
         "Прервано: 20 из 21 файла, папок: 5, 3,4 ГБ за 12,3 с"},
        {StoppedText(tally, Counted(10, 11, 0, 9), 12.3),
         "Прервано: 10 из 11 файлов, папок: 5, 3,4 ГБ за 12,3 с"},
        {StoppedText(tally, Counted(100, 111, 0, 9), 12.3),
         "Прервано: 100 из 111 файлов, папок: 5, 3,4 ГБ за 12,3 с"},
        {StoppedText(kept, Counted(1240, 2001, 0, 9), 0.04),
         "Прервано: 1" + Nbsp + "240 из 2" + Nbsp +
             "001 файла, папок: 56, не заменено: 3, 3,4 ГБ за 0,04 с"},
        {StoppedText(tally, TRunProgress{.Counted = false, .FilesDone = 120, .FilesTotal = 7},
                     12.3),
         "Прервано: файлов: 120, папок: 5, 3,4 ГБ за 12,3 с"},
        {StoppedText(kept, TRunProgress{.Counted = false, .FilesDone = 1237}, 125.4),
         "Прервано: файлов: 1" + Nbsp + "237, папок: 56, не заменено: 3, 3,4 ГБ за 2 мин 05 с"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Text, c.Expected);
}

} // namespace
