// The run as a whole in the window: the status bar's overall field, and the texts of the run's
// progress and summary as this window shows them.
#include "run/RunTexts.h"
#include "tests/support/RunHelpers.h"
#include "tests/ui/WindowControls.h"
#include "tests/ui/WindowDriving.h"

#include <QDialog>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

// The texts about a run are made without Qt, for both windows; in this window they read as
// Qt's Russian locale writes numbers.
TEST(RunTexts, NumbersReadAsQtsRussianLocaleWritesThem) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    std::vector<std::uint64_t> wholes = {0, 1, 9, 10, 99, 100, 999, 1000, 1001, 9999, 10000};
    for (std::uint64_t v = 1; v < (std::uint64_t(1) << 63); v = v * 7 + 3)
        wholes.push_back(v);
    wholes.push_back(UINT64_MAX);
    for (const std::uint64_t v : wholes)
        EXPECT_EQ(QString::fromStdString(RussianNumber(v)), ru.toString(qulonglong(v))) << v;

    const double decimals[] = {0,    0.004,   0.005, 0.045,  0.5,        0.994,      0.996,
                               1.05, 12.34,   59.96, 999.95, 1023.96,    1234.5,     12345.678,
                               1e6,  2097152, 1e15,  -0.25,  -1234.5678, 123456.789, 0.125,
                               2.5,  -0.004,  9.995, 99.95,  1e300};
    for (const double v : decimals)
        for (int places = 0; places <= 3; ++places)
            EXPECT_EQ(QString::fromStdString(RussianDecimal(v, places)),
                      ru.toString(v, 'f', places))
                << v << " " << places;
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
