// The window tests drive the real window on Qt's offscreen platform.
#include "tests/support/HangGuard.h"
#include "ui/Translations.h"

#include <QApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A run the window starts is run inside the click that starts it: one that never ends holds the
// test there, where no wait of its own can give up. Each test is given up on after this long;
// the slowest takes a few seconds.
class THangGuards : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        Guard = std::make_unique<dorvane::test::THangGuard>("the test", std::chrono::seconds(30));
    }
    void OnTestEnd(const testing::TestInfo&) override { Guard.reset(); }
    std::unique_ptr<dorvane::test::THangGuard> Guard;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvane"));
    // As the program does: the standard buttons' Russian captions are part of what is tested,
    // and a test fails when the translations are missing.
    dorvane::LoadRussianTranslations(app);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new THangGuards);
    return RUN_ALL_TESTS();
}
