// The unpack button's run control: start a run, confirm a stop, report how the run ended.
#include "archive/ZlFile.h"
#include "platform/RunError.h"
#include "run/RunGuard.h"
#include "ui/FrmMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace dorvane {

namespace {
const QString UnpackCaption = QStringLiteral("Распаковать");
const QString StopCaption = QStringLiteral("Прервать");
} // namespace

void TFrmMain::btnUnPackClick() {
    if (!Stopped) {
        AskStop();
        return;
    }
    if (InRun) // a stop was confirmed and the run is still unwinding: never a run in a run
        return;
    RunOnce();
}

void TFrmMain::RunOnce() {
    InRun = true;
    Stopped = false;
    btnUnPack->setText(StopCaption);
    memDebug->clear();

    // The texts are taken once, now; edits during the run do not change it.
    const bool archive = rdbPkg->isChecked();
    const std::string input = (archive ? edtPkg : edtZL)->text().toStdString();
    const std::string dest = edtDest->text().toStdString();
    const auto error = RunGuarded([&] {
        if (archive)
            Unpacker.UnpackPkg(input, dest);
        else
            UnpackZL(Ops, input, dest);
    });
    Ops.Flush();
    // A single-file run lets no event through; a close request made meanwhile is seen now.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    if (!error && !CloseRequested)
        ShowCompletion();
    btnUnPack->setText(UnpackCaption);
    Stopped = true;
    InRun = false;

    // The error is shown once this handler has been left, the window already back at idle.
    if (error) {
        const QString text = QString::fromStdString(DisplayText(*error));
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                ShowError(text);
                if (CloseRequested)
                    close();
            },
            Qt::QueuedConnection);
    } else if (CloseRequested) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TFrmMain::AskStop() {
    Ops.Flush();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Стоп"),
                    QStringLiteral("Вы уверены, что хотите прервать?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("dlgStop");
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    if (box.exec() == QMessageBox::Yes)
        Stopped = true;
}

void TFrmMain::ShowCompletion() {
    // No owner: the box is centred on the screen.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    QStringLiteral("Распаковка завершена"), QMessageBox::Ok);
    box.setObjectName("dlgDone");
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void TFrmMain::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    this);
    box.setObjectName("dlgError");
    box.setTextFormat(Qt::PlainText); // error texts may hold names
    box.exec();
}

} // namespace dorvane
