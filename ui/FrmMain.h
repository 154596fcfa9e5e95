// The Qt face of Dorvane's one window: its controls, and their mapping onto the window model.
#pragma once

#include "run/Runner.h"
#include "ui/FormOps.h"
#include "window/WindowModel.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTemporaryDir;
class QUrl;

namespace dorvane {

// Dorvane's one window: mode, input and destination, the two options, the unpack/stop button,
// the log, the progress bar and the status line. What it shows and decides is the window
// model's; this class draws it with Qt's widgets.
class TFrmMain : public QWidget {
    Q_OBJECT

public:
    static constexpr int DesignWidth = dorvane::DesignWidth;
    static constexpr int DesignHeight = dorvane::DesignHeight;
    static constexpr int MinWidth = dorvane::MinWidth;
    static constexpr int MinHeight = dorvane::MinHeight;

    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The window's runs: whether one is going, stopping, and what it was asked.
    const TRunner& Runner() const { return Runs; }

    // Takes a local file or folder as a drop does (see TWindowModel::TakePath).
    bool TakePath(const QString& path);
    // Takes several dropped at once (see TWindowModel::TakePaths).
    bool TakePaths(const QStringList& paths);
    // The program's arguments, FILE [DEST]: FILE taken as a drop, DEST as the destination.
    void TakeArguments(const QStringList& arguments);

    // What opens a folder in the desktop's file manager; true when it could.
    using TFolderOpener = std::function<bool(const QUrl& folder)>;
    void SetFolderOpener(TFolderOpener opener) { FolderOpener = std::move(opener); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TView; // the window model's view of this window

    QWidget* Widget(TControl control) const;
    void LayOut();
    // Whether a drag or drop at this moment holds something the window takes, and what.
    std::optional<QStringList> DroppedPaths(const QDropEvent& event) const;
    // Binds each control's mnemonic letter with Alt, and names it in the control's tip.
    void BindMnemonics();
    // A button's letter, bound again whenever its caption changes.
    void BindMnemonic(TControl control);
    // The entries of the contents' selected rows, for a drag out.
    std::vector<std::uint32_t> ChosenEntries() const;
    // Answers a drag or drop anywhere on the window, the controls that take text included.
    bool HandleDrop(QEvent* event);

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
    QCheckBox* chkKeep;
    QCheckBox* chkAddNew;
    QPushButton* btnPack;
    QPushButton* btnTest;
    QLabel* lblFilter;
    QLineEdit* edtFilter;
    class TContentsTree* tvContents;
    class TPreviewPane* pnlPreview;
    QFileDialog* dlgOpen;
    QFileDialog* dlgSave; // names a packing's output

    std::unique_ptr<TView> View;
    TFormOps Ops;
    TRunner Runs;
    TWindowModel Model;
    class TContentsModel* ContentsRows;
    // The folders rows dragged out were unpacked into, removed when the window goes.
    std::vector<std::unique_ptr<QTemporaryDir>> DragFolders;
    TFolderOpener FolderOpener;
};

} // namespace dorvane
