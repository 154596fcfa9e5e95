// The run as a whole in the window: the status bar's overall field and the texts of the run's
// progress and summary.
#include "tests/support/RunHelpers.h"
#include "tests/ui/WindowControls.h"
#include "tests/ui/WindowDriving.h"
#include "ui/RunTexts.h"

#include <QDialog>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

// Russian groups thousands with a no-break space (U+00A0).
namespace {

TRunProgress Counted(std::uint32_t done, std::uint32_t total, std::uint64_t bytesDone,
                     std::uint64_t bytesTotal) {
    return {.Counted = true,
            .FilesDone = done,
            .FilesTotal = total,
            .BytesDone = bytesDone,
            .BytesTotal = bytesTotal};
}

} // namespace

TEST(RunTexts, OverallField) {
    const struct {
        TRunProgress Progress;
        QString Text;
    } cases[] = {
        {Counted(0, 0, 0, 0), "0 из 0 файлов · 100 %"},
        {Counted(0, 1, 0, 10), "0 из 1 файла · 0 %"},
        {Counted(1, 1, 10, 10), "1 из 1 файла · 100 %"},
        {Counted(3, 11, 5, 10), "3 из 11 файлов · 50 %"},
        {Counted(3, 21, 1, 3), "3 из 21 файла · 33 %"},
        {Counted(3, 101, 0, 3), "3 из 101 файла · 0 %"},
        {Counted(3, 111, 2, 3), "3 из 111 файлов · 66 %"},
        {Counted(2, 4, 0, 0), "2 из 4 файлов · 50 %"}, // empty files: counted by files
        {Counted(1234, 5678, 999, 1000), QStringLiteral("1\u00A0234 из 5\u00A0678 файлов · 99 %")},
        // Files the count did not foresee never show more than the whole.
        {Counted(5, 4, 12, 10), "5 из 4 файлов · 100 %"},
        {TRunProgress{.Counted = false, .FilesDone = 1234}, QStringLiteral("Файлов: 1\u00A0234")},
        {TRunProgress{}, "Файлов: 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverallText(c.Progress), c.Text) << c.Text.toStdString();
}

TEST(RunTexts, SizesAndTimes) {
    const std::uint64_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB;
    const struct {
        std::uint64_t Bytes;
        QString Text;
    } sizes[] = {
        {0, "0 Б"},
        {1023, QStringLiteral("1\u00A0023 Б")},
        {KiB, "1,0 КБ"},
        {KiB + KiB / 2, "1,5 КБ"},
        {MiB - 1, "1,0 МБ"}, // rounded as shown, not "1 024,0 КБ"
        {GiB * 34 / 10, "3,4 ГБ"},
        {GiB * 2048, "2,0 ТБ"},
        {GiB * 1024 * 2048, QStringLiteral("2\u00A0048,0 ТБ")},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(SizeText(c.Bytes), c.Text) << c.Bytes;

    const struct {
        double Seconds;
        QString Text;
    } times[] = {
        {0.0, "0,00 с"},       {0.043, "0,04 с"}, {0.994, "0,99 с"},     {0.996, "1,0 с"},
        {12.34, "12,3 с"},     {59.9, "59,9 с"},  {59.96, "1 мин 00 с"}, {125.4, "2 мин 05 с"},
        {3600, "60 мин 00 с"}, {-1, "0,00 с"},
    };
    for (const auto& c : times)
        EXPECT_EQ(DurationText(c.Seconds), c.Text) << c.Seconds;

    EXPECT_EQ(SummaryText({.Files = 1234, .Folders = 56, .Bytes = GiB * 34 / 10}, 12.3),
              QStringLiteral("Файлов: 1\u00A0234, папок: 56, 3,4 ГБ за 12,3 с"));
}

// A dialog opened between items finds the field up to date; at the end it shows the whole.
TEST(WindowOverall, FieldFollowsTheRunAndEndsAtTheWhole) {
    TTempDir dir;
    std::vector<TEntry> items;
    for (int i = 0; i < 300; ++i)
        items.push_back(Stored("f" + std::to_string(i), "x"));
    WriteFile(
        dir / "in.pkg",
        BuildArchive(Group("", {Group("sub", std::move(items)), Stored("last", "end")})).Bytes);
    TFrmMain form;
    const TWindowControls ui(form);
    auto* overall = FindControl<QLabel>(form, "stsOverall");
    EXPECT_EQ(overall->text(), "");
    EXPECT_EQ(overall->textFormat(), Qt::PlainText);
    PointAt(form, dir / "in.pkg", dir / "out");
    QString during;
    int logged = 0;
    TBoxSeen done;
    QTimer::singleShot(0, &form, [&] { ui.btnDest->click(); });
    WhenModal(&form, [&](QWidget* picker) {
        during = overall->text();
        logged = LogLines(form).size();
        AnswerBox(form, done, QMessageBox::Ok);
        qobject_cast<QDialog*>(picker)->reject();
    });
    ui.btnUnPack->click();

    const QRegularExpression shape("^(\\d+) из 301 файла · (\\d+) %$");
    const auto match = shape.match(during);
    ASSERT_TRUE(match.hasMatch()) << during.toStdString();
    const int filesDone = match.captured(1).toInt();
    // The log's lines: the root's and sub's group lines, then one per file done.
    EXPECT_EQ(filesDone, logged - 2);
    EXPECT_GT(filesDone, 0);
    EXPECT_LT(filesDone, 301);
    EXPECT_EQ(match.captured(2).toInt(), filesDone * 100 / 303); // 300 one-byte files, then 3
    EXPECT_EQ(overall->text(), "301 из 301 файла · 100 %");
    EXPECT_TRUE(done.Shown);
}

TEST(WindowOverall, ASingleFileRunLeavesTheFieldEmpty) {
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Stored("a", "x")})).Bytes);
    WriteFile(dir / "rus.dat", Zl02(TextData(100)));
    TFrmMain form;
    const TWindowControls ui(form);
    auto* overall = FindControl<QLabel>(form, "stsOverall");
    PointAt(form, dir / "in.pkg", dir / "out");
    TBoxSeen first, second;
    AnswerBox(form, first, QMessageBox::Ok);
    ui.btnUnPack->click();
    EXPECT_EQ(overall->text(), "1 из 1 файла · 100 %");
    ui.rdbZL->click();
    ui.edtZL->setText(QString::fromStdString(dir / "rus.dat"));
    AnswerBox(form, second, QMessageBox::Ok);
    ui.btnUnPack->click();
    EXPECT_TRUE(second.Shown);
    EXPECT_EQ(overall->text(), "");
}
