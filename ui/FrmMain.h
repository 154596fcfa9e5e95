#pragma once

#include "archive/PkgUnpacker.h"
#include "ui/FormOps.h"

#include <QWidget>
#include <optional>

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

    // The stop flag the unpacking logic reads: true when no run is going or a stop was confirmed.
    bool Stopped = true;
    bool Running() const { return InRun; }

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
    void FormCreate();
    void LayOut();
    bool BrowseFile(QLineEdit* target);
    void RunOnce();
    void AskStop();
    void ShowCompletion();
    void ShowError(const QString& text);

    TFormOps Ops;
    TPkgUnpacker Unpacker;
    bool InRun = false;
    bool CloseRequested = false;
};

} // namespace dorvane
