// The Qt window's controls found by their names, as the window tests reach them.
#pragma once

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QWidget>
#include <stdexcept>
#include <string>

namespace dorvane::test {

// The control of `window` named `name`. A missing one ends the test with its name rather than
// with a null pointer.
template <class T> T* FindControl(const QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr)
        throw std::runtime_error(std::string("the window has no control named ") + name);
    return control;
}

// The main window's controls, found by their names as a user finds them by sight.
struct TWindowControls {
    explicit TWindowControls(const QWidget& window)
        : rdbPkg(FindControl<QRadioButton>(window, "rdbPkg")),
          rdbZL(FindControl<QRadioButton>(window, "rdbZL")),
          lblDest(FindControl<QLabel>(window, "lblDest")),
          edtPkg(FindControl<QLineEdit>(window, "edtPkg")),
          edtZL(FindControl<QLineEdit>(window, "edtZL")),
          edtDest(FindControl<QLineEdit>(window, "edtDest")),
          btnPkg(FindControl<QPushButton>(window, "btnPkg")),
          btnZL(FindControl<QPushButton>(window, "btnZL")),
          btnDest(FindControl<QPushButton>(window, "btnDest")),
          chkNoz(FindControl<QCheckBox>(window, "chkNoz")),
          chkShowAddr(FindControl<QCheckBox>(window, "chkShowAddr")),
          btnUnPack(FindControl<QPushButton>(window, "btnUnPack")),
          memDebug(FindControl<QPlainTextEdit>(window, "memDebug")),
          prgFile(FindControl<QProgressBar>(window, "prgFile")),
          stsInfo(FindControl<QStatusBar>(window, "stsInfo")),
          stsText(FindControl<QLabel>(window, "stsText")),
          dlgOpen(FindControl<QFileDialog>(window, "dlgOpen")) {}

    QRadioButton* rdbPkg;
    QRadioButton* rdbZL;
    QLabel* lblDest;
    QLineEdit* edtPkg;
    QLineEdit* edtZL;
    QLineEdit* edtDest;
    QPushButton* btnPkg;
    QPushButton* btnZL;
    QPushButton* btnDest;
    QCheckBox* chkNoz;
    QCheckBox* chkShowAddr;
    QPushButton* btnUnPack;
    QPlainTextEdit* memDebug;
    QProgressBar* prgFile;
    QStatusBar* stsInfo;
    QLabel* stsText;
    QFileDialog* dlgOpen;
};

} // namespace dorvane::test
