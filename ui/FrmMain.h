#pragma once

#include "run/Runner.h"
#include "ui/FormOps.h"

#include <QWidget>
#include <functional>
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
class QUrl;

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

    // Takes a local file or folder as a drop does: a folder becomes the destination; a file that
    // starts with a ZL signature the ZL file, any other file the archive, the mode switching as
    // for a click. False, with nothing changed, during a run.
    bool TakePath(const QString& path);
    // The program's arguments, FILE [DEST]: FILE taken as a drop, DEST as the destination.
    void TakeArguments(const QStringList& arguments);

    // What opens a folder in the desktop's file manager; true when it could.
    using TFolderOpener = std::function<bool(const QUrl& folder)>;
    void SetFolderOpener(TFolderOpener opener) { OpenFolder = std::move(opener); }

public slots:
    void SyncModeControls();
    void btnPkgClick();
    void btnZLClick();
    void btnDestClick();
    void btnUnPackClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();
    bool BrowseFile(QLineEdit* target);
    void RunOnce();
    void AskStop();
    // Whether a drag or drop at this moment holds something the window takes, and what.
    std::optional<QString> DroppedPath(const QDropEvent& event) const;
    // Answers a drag or drop anywhere on the window, the controls that take text included.
    bool HandleDrop(QEvent* event);
    // `dest` is the destination as the run took it.
    void ShowCompletion(const TRunEnd& end, const QString& dest);
    void ShowError(const QString& text, const QString& file);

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
    QLabel* stsText;    // the status bar's panel for the item at hand
    QLabel* stsOverall; // its field at the right, for the run as a whole
    QFileDialog* dlgOpen;

    TFormOps Ops;
    TRunner Runs;
    TFolderOpener OpenFolder;
};

} // namespace dorvane
