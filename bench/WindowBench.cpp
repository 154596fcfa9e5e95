// Times one archive run through the real window.
//
// Times one archive run through the real window, offscreen, answering the completion message
// as soon as it shows:  dorvane-window-bench ARCHIVE DEST
// Prints the seconds from the click to the completion message, and the number of log lines.
#include "ui/FrmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dorvane-window-bench ARCHIVE DEST\n");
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
