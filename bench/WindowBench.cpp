// Times one archive run, and the contents pane, through the real window.
//
// Times one archive run through the real window, offscreen, answering the completion message
// as soon as it shows:  dorvane-window-bench ARCHIVE DEST
// Prints the seconds from the click to the completion message, and the number of log lines.
//
// With --contents, times the pane instead:  dorvane-window-bench --contents ARCHIVE [ROUNDS]
// the archive taken until its rows are drawn, then each keystroke of filters typed letter by
// letter until the tree is drawn again, and the filter cleared; medians of the rounds.
#include "ui/FrmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds from `act` until the window has handled all it caused and drawn itself.
double Timed(QWidget& form, const std::function<void()>& act) {
    QElapsedTimer clock;
    clock.start();
    act();
    QApplication::processEvents();
    form.grab(); // drawn, the tree's visible rows asked for their texts
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

int BenchContents(const QString& archive, int rounds) {
    std::vector<double> fills;
    std::map<std::string, std::vector<double>> keystrokes;
    const std::vector<std::string> filters{"f12", "ФАЙЛ", "**/f1*"};
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
        dorvane::TFrmMain form;
        form.show();
        QApplication::processEvents();
        auto* tree = form.findChild<QTreeView*>("tvContents");
        auto* filter = form.findChild<QLineEdit*>("edtFilter");
        fills.push_back(Timed(form, [&] { form.TakePath(archive); }));
        rows = tree->model()->rowCount();
        for (const std::string& text : filters) {
            const QString typed = QString::fromStdString(text);
            for (qsizetype i = 1; i <= typed.size(); ++i)
                keystrokes[text].push_back(Timed(form, [&] { filter->setText(typed.left(i)); }));
            keystrokes["(cleared)"].push_back(Timed(form, [&] { filter->clear(); }));
        }
    }
    std::printf("contents pane, %d rounds, medians:\n", rounds);
    std::printf("  archive taken, rows drawn: %8.1f ms (%d top rows)\n", Median(fills), rows);
    for (const auto& [text, times] : keystrokes)
        std::printf("  keystroke of %-12s %8.1f ms (slowest %.1f ms)\n", (text + ":").c_str(),
                    Median(times), *std::max_element(times.begin(), times.end()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--contents") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return BenchContents(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::atoi(argv[3]) : 5);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: dorvane-window-bench ARCHIVE DEST\n"
                             "       dorvane-window-bench --contents ARCHIVE [ROUNDS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvane"));
    dorvane::TFrmMain form;
    form.show();
    form.findChild<QLineEdit*>("edtPkg")->setText(QString::fromLocal8Bit(argv[1]));
    form.findChild<QLineEdit*>("edtDest")->setText(QString::fromLocal8Bit(argv[2]));

    QElapsedTimer clock;
    double seconds = -1;
    QString message;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || QThread::currentThread()->loopLevel() == 0)
            return;
        if (seconds < 0)
            seconds = clock.elapsed() / 1000.0;
        message = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    clock.start();
    form.findChild<QPushButton*>("btnUnPack")->click();
    QApplication::processEvents();
    const int lines = form.findChild<QPlainTextEdit*>("memDebug")->document()->blockCount();
    std::printf("%.3f s, %d log lines, %s\n", seconds, lines, message.toUtf8().constData());
    return message == QStringLiteral("Распаковка завершена") ? 0 : 1;
}
