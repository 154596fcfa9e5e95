#pragma once

#include "run/Runner.h"
#include "ui/FormOps.h"

#include <QWidget>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace dorvane {

// Dorvane's one window: mode, input and destination, the two options, the unpack/stop button,
// the log, the progress bar and the status line.
class TFrmMain : public QWidget {
    Q_OBJECT

public:
    static constexpr int DesignWidth = 648;
    static constexpr int DesignHeight = 471;
    static constexpr int MinWidth = 527;
    static constexpr int MinHeight = 243;

    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The window's runs: whether one is going, stopping, and what it was asked.
    const TRunner& Runner() const { return Runs; }

public slots:
    void SyncModeControls();
    void btnPkgClick();
    void btnZLClick();
    void btnDestClick();
    void btnUnPackClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LayOut();
    bool BrowseFile(QLineEdit* target);
    void RunOnce();
    void AskStop();
    void ShowCompletion();
    void ShowError(const QString& text);

    // Made first, in this order (the order of the window's children), so that the window
    // operations below are handed them.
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
    QLabel* stsText; // the status bar's one panel
    QFileDialog* dlgOpen;

    TFormOps Ops;
    TRunner Runs;
};

} // namespace dorvane
