// Driving the Qt window in tests: pointing it at files, clicking, and answering its boxes.
#include "tests/ui/WindowDriving.h"
#include "tests/ui/WindowControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace dorvane::test {

void WhenModal(QObject* owner, std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        // Showing a dialog may run events before its own loop starts; an answer given then
        // would be lost, so answer only from inside a dialog's loop.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || QThread::currentThread()->loopLevel() == 0)
            return;
        // Stopped before answering: the answer may run events of its own, and a timer still
        // running could then answer twice.
        poll->stop();
        // Deleted later, as this code runs inside the timer's own signal.
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

namespace {

// Both answering functions call this before they click, as a click may close the box.
// ButtonCaption and Stopped come from the form, so they record its state while the box is up.
void TakeFacts(TFrmMain& form, QMessageBox& box, TBoxSeen& seen) {
    seen.Shown = true;
    seen.Title = box.windowTitle();
    seen.Text = box.text();
    seen.InformativeText = box.informativeText();
    seen.Icon = box.icon();
    seen.ButtonCaption = TWindowControls(form).btnUnPack->text();
    seen.Stopped = form.Runner().Stopped();
    seen.ParentIsForm = box.parentWidget() == &form;
    seen.Format = box.textFormat();
    // Qt makes this label for informative text; without one, InformativeFormat keeps the value it
    // came with.
    if (auto* info = box.findChild<QLabel*>("qt_msgbox_informativelabel"))
        seen.InformativeFormat = info->textFormat();
    for (QAbstractButton* b : box.buttons())
        seen.Buttons << b->text();
    // Without the null check, a box with neither a default nor an Ok button would compare null
    // with null and give true.
    seen.DefaultIsOk =
        box.defaultButton() != nullptr && box.defaultButton() == box.button(QMessageBox::Ok);
}

} // namespace

// Call it before the step that opens the box, as that step may not return until the box closes.
// Both form and seen are held by reference and must live until then.
void AnswerBox(TFrmMain& form, TBoxSeen& seen, QMessageBox::StandardButton button) {
    WhenModal(&form, [&form, &seen, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr) << "expected a message box";
        TakeFacts(form, *box, seen);
        box->button(button)->click();
    });
}

void AnswerBoxWith(TFrmMain& form, TBoxSeen& seen, const QString& caption) {
    WhenModal(&form, [&form, &seen, caption](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr) << "expected a message box";
        TakeFacts(form, *box, seen);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption) {
                b->click();
                return;
            }
        box->reject(); // the test then finds the caption missing among seen.Buttons
    });
}

void TypeIntoFileDialog(QFileDialog* dialog, const std::string& path) {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    // QFileDialog makes accept protected, QDialog has it public; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(5);
    // Asked once more, so a condition met during the last wait counts although the time is up.
    return done();
}

void PointAt(TFrmMain& form, const std::string& archive, const std::string& dest) {
    const TWindowControls ui(form);
    ui.edtPkg->setText(QString::fromStdString(archive));
    ui.edtDest->setText(QString::fromStdString(dest));
}

// Empty lines are dropped, so an empty log gives an empty list.
QStringList LogLines(TFrmMain& form) {
    return TWindowControls(form).memDebug->toPlainText().split('\n', Qt::SkipEmptyParts);
}

} // namespace dorvane::test
