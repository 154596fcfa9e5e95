#include "ui/FrmMain.h"

#include "archive/WindowOps.h"
#include "archive/ZlFile.h"
#include "platform/RunError.h"
#include "run/RunTexts.h"
#include "ui/FolderPicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>

namespace dorvane {

namespace {

const QString UnpackCaption = QStringLiteral("Распаковать");
const QString StopCaption = QStringLiteral("Прервать");

// The destination a run goes to until the user picks another: a folder in their own home.
QString DefaultDest() {
    return QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("Kordal")));
}

template <class T> T* Make(QWidget* parent, const char* name) {
    auto* w = new T(parent); // owned by its parent, as every Qt child is
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A control's place in the window as designed, and the edges it keeps its distance to.
enum TAnchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
struct TPlace {
    QWidget* Control;
    QRect Design;
    int Anchors;
};

// A name as a box shows it: no control character of it reaches the screen.
QString ShownName(const QString& path) {
    return QString::fromStdString(ShownText(QDir::toNativeSeparators(path).toStdString()));
}

// A box's informative text as plain text: Qt takes it for markup when it looks like some, and a
// name may. The box is widened to keep a summary or a path on one line, up to a width beyond
// which a long path wraps.
void SetPlainInformativeText(QMessageBox& box, const QString& text) {
    box.setInformativeText(text);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (label == nullptr)
        return;
    label->setTextFormat(Qt::PlainText);
    const int oneLine = label->fontMetrics().horizontalAdvance(text) + 2;
    label->setMinimumWidth(std::min(oneLine, 520));
}

} // namespace

TFrmMain::TFrmMain(QWidget* parent)
    : QWidget(parent), rdbPkg(Make<QRadioButton>(this, "rdbPkg")),
      rdbZL(Make<QRadioButton>(this, "rdbZL")), lblDest(Make<QLabel>(this, "lblDest")),
      edtPkg(Make<QLineEdit>(this, "edtPkg")), edtZL(Make<QLineEdit>(this, "edtZL")),
      edtDest(Make<QLineEdit>(this, "edtDest")), btnPkg(Make<QPushButton>(this, "btnPkg")),
      btnZL(Make<QPushButton>(this, "btnZL")), btnDest(Make<QPushButton>(this, "btnDest")),
      chkNoz(Make<QCheckBox>(this, "chkNoz")), chkShowAddr(Make<QCheckBox>(this, "chkShowAddr")),
      btnUnPack(Make<QPushButton>(this, "btnUnPack")),
      memDebug(Make<QPlainTextEdit>(this, "memDebug")),
      prgFile(Make<QProgressBar>(this, "prgFile")), stsInfo(Make<QStatusBar>(this, "stsInfo")),
      stsText(Make<QLabel>(stsInfo, "stsText")), stsOverall(Make<QLabel>(stsInfo, "stsOverall")),
      dlgOpen(Make<QFileDialog>(this, "dlgOpen")), Ops({.ShowAddr = chkShowAddr,
                                                        .RawCopy = chkNoz,
                                                        .Log = memDebug,
                                                        .Status = stsText,
                                                        .Progress = prgFile,
                                                        .Overall = stsOverall},
                                                       Runs),
      Runs(Ops), OpenFolder([](const QUrl& folder) { return QDesktopServices::openUrl(folder); }) {
    setObjectName("FrmMain");
    setWindowTitle(QStringLiteral("Распаковщик файлов PKG v2.3 для игры \"Кордалия\""));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    // Where the designed face is missing, the fallback is wider: narrow it to fit the layout.
    if (!QFontInfo(font).exactMatch())
        font.setStretch(QFont::SemiCondensed);
    setFont(font);

    rdbPkg->setText(QStringLiteral("Файл PKG:"));
    rdbPkg->setChecked(true);
    rdbZL->setText(QStringLiteral("Файл ZL:"));
    lblDest->setText(QStringLiteral("Распаковать в:"));
    edtPkg->setText(QStringLiteral("common.pkg"));
    edtZL->setText(QStringLiteral("rus.dat"));
    edtDest->setText(DefaultDest());
    for (auto* b : {btnPkg, btnZL, btnDest})
        b->setText(QStringLiteral("..."));
    chkNoz->setText(QStringLiteral("Нерасжимать файлы"));
    chkShowAddr->setText(QStringLiteral("Показывать адреса"));
    btnUnPack->setText(UnpackCaption);
    // Enter starts the run from any edit box; on a focused button it presses that button.
    btnUnPack->setDefault(true);
    for (auto* b : {btnPkg, btnZL, btnDest})
        b->setAutoDefault(true);
    memDebug->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memDebug->setTabChangesFocus(true); // a tab in the log is of no use; Tab moves on
    // A run's lines are no edit of the user's: keeping them for undo would only cost memory.
    memDebug->setUndoRedoEnabled(false);
    memDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memDebug->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(13);
    mono.setStyleHint(QFont::Monospace);
    memDebug->setFont(mono);
    prgFile->setRange(0, 100);
    prgFile->setValue(0);
    prgFile->setTextVisible(false);
    prgFile->setFocusPolicy(Qt::NoFocus);
    stsInfo->setSizeGripEnabled(true);
    stsText->setTextFormat(Qt::PlainText); // it shows names from the archive, never markup
    stsInfo->addWidget(stsText, 1);
    stsOverall->setTextFormat(Qt::PlainText);
    stsInfo->addPermanentWidget(stsOverall);

    // A file or folder is dropped on the window as a whole: the controls that would take the
    // drop as text hand it to the window instead.
    setAcceptDrops(true);
    for (QWidget* w :
         {static_cast<QWidget*>(edtPkg), static_cast<QWidget*>(edtZL),
          static_cast<QWidget*>(edtDest), static_cast<QWidget*>(memDebug), memDebug->viewport()})
        w->installEventFilter(this);

    dlgOpen->setNameFilters({QStringLiteral("All Files (*)"), QStringLiteral("PKG (*.pkg)")});
    dlgOpen->setFileMode(QFileDialog::ExistingFile); // a run on a missing file would only fail
    dlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpen->setOption(QFileDialog::DontUseNativeDialog);
    dlgOpen->setSizeGripEnabled(true);

    QWidget* order[] = {edtPkg,      btnUnPack, edtDest, memDebug, btnPkg, btnDest,
                        chkShowAddr, chkNoz,    edtZL,   btnZL,    rdbPkg, rdbZL};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(rdbPkg, &QRadioButton::clicked, this, &TFrmMain::SyncModeControls);
    connect(rdbZL, &QRadioButton::clicked, this, &TFrmMain::SyncModeControls);
    connect(btnPkg, &QPushButton::clicked, this, &TFrmMain::btnPkgClick);
    connect(btnZL, &QPushButton::clicked, this, &TFrmMain::btnZLClick);
    connect(btnDest, &QPushButton::clicked, this, &TFrmMain::btnDestClick);
    connect(btnUnPack, &QPushButton::clicked, this, &TFrmMain::btnUnPackClick);

    SyncModeControls();
    setMinimumSize(MinWidth, MinHeight);
    resize(DesignWidth, DesignHeight);
    LayOut();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    edtPkg->setFocus();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::LayOut() {
    const int dx = width() - DesignWidth;
    const int dy = height() - DesignHeight;
    const TPlace places[] = {
        {rdbPkg, {5, 10, 76, 17}, Left | Top},
        {rdbZL, {5, 40, 76, 17}, Left | Top},
        {lblDest, {5, 70, 78, 13}, Left | Top},
        {edtPkg, {90, 5, 393, 21}, Left | Top | Right},
        {edtZL, {90, 35, 392, 21}, Left | Top | Right},
        {edtDest, {90, 65, 393, 21}, Left | Top | Right},
        {btnPkg, {486, 5, 20, 21}, Top | Right},
        {btnZL, {486, 35, 20, 21}, Top | Right},
        {btnDest, {486, 65, 20, 21}, Top | Right},
        {chkNoz, {511, 10, 131, 17}, Top | Right},
        {chkShowAddr, {511, 40, 131, 16}, Top | Right},
        {btnUnPack, {511, 65, 131, 21}, Top | Right},
        {memDebug, {5, 95, 637, 336}, Left | Top | Right | Bottom},
    };
    for (const auto& p : places) {
        QRect r = p.Design;
        if (p.Anchors & Right)
            (p.Anchors & Left) ? r.setWidth(r.width() + dx) : r.moveLeft(r.left() + dx);
        if (p.Anchors & Bottom)
            r.setHeight(r.height() + dy);
        p.Control->setGeometry(r);
    }
    // Docked at the bottom: the status bar, and the progress bar just above it.
    stsInfo->setGeometry(0, height() - 19, width(), 19);
    prgFile->setGeometry(0, height() - 19 - 16, width(), 16);
}

void TFrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void TFrmMain::SyncModeControls() {
    const bool zl = rdbZL->isChecked();
    edtZL->setEnabled(zl);
    btnZL->setEnabled(zl);
    edtPkg->setEnabled(!zl);
    btnPkg->setEnabled(!zl);
    chkNoz->setEnabled(!zl);
    // Only the chosen radio button is reached by Tab.
    rdbPkg->setFocusPolicy(zl ? Qt::ClickFocus : Qt::StrongFocus);
    rdbZL->setFocusPolicy(zl ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TFrmMain::BrowseFile(QLineEdit* target) {
    // Opened between items of a run, the dialog would otherwise sit over a stale log.
    Ops.Flush();
    // One dialog for both buttons: it opens on the name last chosen through either of them.
    if (dlgOpen->exec() != QDialog::Accepted || dlgOpen->selectedFiles().isEmpty())
        return false;
    const QString chosen = dlgOpen->selectedFiles().first();
    dlgOpen->selectFile(chosen);
    target->setText(QDir::toNativeSeparators(chosen));
    return true;
}

void TFrmMain::btnPkgClick() {
    BrowseFile(edtPkg);
}

void TFrmMain::btnZLClick() {
    BrowseFile(edtZL);
}

void TFrmMain::btnDestClick() {
    Ops.Flush(); // as for the file dialog
    const QString folder = BrowseFolder(this, QStringLiteral("Распаковать в"));
    if (!folder.isEmpty()) // cancelling keeps the destination as it was
        edtDest->setText(folder);
}

// Files and folders brought in from outside: a drop, or the program's arguments.

bool TFrmMain::TakePath(const QString& path) {
    if (Runs.Running()) // the run took its texts at its start; a change now would only mislead
        return false;
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (info.isDir()) {
        edtDest->setText(shown);
        return true;
    }
    const bool zl = StartsAsZl(path.toStdString());
    (zl ? edtZL : edtPkg)->setText(shown);
    (zl ? rdbZL : rdbPkg)->click(); // the mode switches as for a click
    return true;
}

void TFrmMain::TakeArguments(const QStringList& arguments) {
    // A launcher may hand a file's URL rather than its path. Only "file://" makes one: a name
    // such as "file:x.pkg" is a file of the current folder, as any other program takes it.
    const auto local = [](const QString& argument) {
        if (!argument.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive))
            return argument;
        const QUrl url(argument);
        return url.isLocalFile() ? url.toLocalFile() : argument;
    };
    if (!arguments.isEmpty())
        TakePath(local(arguments[0]));
    if (arguments.size() > 1)
        edtDest->setText(
            QDir::toNativeSeparators(QFileInfo(local(arguments[1])).absoluteFilePath()));
}

std::optional<QString> TFrmMain::DroppedPath(const QDropEvent& event) const {
    if (Runs.Running())
        return std::nullopt;
    const QMimeData* data = event.mimeData();
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return std::nullopt;
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    // A file manager drops "file://" addresses, whole paths: one with no "//" ("file:x.pkg")
    // would be taken from this program's current folder, which the user never saw.
    if (path.isEmpty() || QDir::isRelativePath(path) || !QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

bool TFrmMain::HandleDrop(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedPath(*drag)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const auto path = DroppedPath(*drop);
        if (path && TakePath(*path)) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    HandleDrop(event);
}

void TFrmMain::dragMoveEvent(QDragMoveEvent* event) {
    HandleDrop(event);
}

void TFrmMain::dropEvent(QDropEvent* event) {
    HandleDrop(event);
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only the window's own controls are watched; the drop never reaches them as text.
    return HandleDrop(event) || QWidget::eventFilter(watched, event);
}

void TFrmMain::keyPressEvent(QKeyEvent* event) {
    // An edit box passes Enter on: it is the unpack button's, as a dialog's default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        btnUnPack->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    if (!Runs.RequestClose()) {
        // The run goes on to its end; the window closes once it has returned.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The unpack button's run control: start a run, confirm a stop, report how the run ended.

void TFrmMain::btnUnPackClick() {
    switch (Runs.State()) {
    case TRunState::Idle:
        RunOnce();
        break;
    case TRunState::Running:
        AskStop();
        break;
    case TRunState::Stopping: // the run is still unwinding: never a run in a run
        break;
    }
}

void TFrmMain::RunOnce() {
    // The texts are taken once, now; edits during the run do not change it.
    const bool archive = rdbPkg->isChecked();
    const TRunInput input{archive ? TRunInput::TMode::Archive : TRunInput::TMode::SingleFile,
                          (archive ? edtPkg : edtZL)->text().toStdString(),
                          edtDest->text().toStdString()};
    btnUnPack->setText(StopCaption);
    memDebug->clear();
    stsOverall->clear();

    const auto end = Runs.Run(input, [this, &input](const TRunEnd& soFar) {
        Ops.Flush();
        // A single-file run lets no event through; a close request made meanwhile is seen now.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Still a run while the box is up: a close request made then is kept for its end.
        if (!soFar.Error && !Runs.CloseRequested())
            ShowCompletion(soFar, QString::fromStdString(input.Dest));
        btnUnPack->setText(UnpackCaption);
    });
    if (!end) // only an idle window starts a run
        return;

    // The error is shown once this handler has been left, the window already back at idle.
    const bool closeAfter = end->CloseRequested;
    if (end->Error) {
        const QString text = QString::fromStdString(ShownText(DisplayText(*end->Error)));
        const QString file = QString::fromStdString(end->ErrorFile);
        QMetaObject::invokeMethod(
            this,
            [this, text, file, closeAfter] {
                ShowError(text, file);
                if (closeAfter)
                    close();
            },
            Qt::QueuedConnection);
    } else if (closeAfter) {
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
        Runs.Stop();
}

void TFrmMain::ShowCompletion(const TRunEnd& end, const QString& dest) {
    // No owner: the box is centred on the screen.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    QStringLiteral("Распаковка завершена"), QMessageBox::Ok);
    box.setObjectName("dlgDone");
    SetPlainInformativeText(box, QString::fromStdString(SummaryText(end.Tally, end.Seconds)));
    QPushButton* open = box.addButton(QStringLiteral("Открыть папку"), QMessageBox::ActionRole);
    open->setObjectName("btnOpenFolder");
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() != open)
        return;
    // Made absolute as the run resolved it.
    const QString folder = QFileInfo(dest).absoluteFilePath();
    if (!OpenFolder(QUrl::fromLocalFile(folder))) {
        QMessageBox failed(QMessageBox::Warning, QApplication::applicationName(),
                           QStringLiteral("Не удалось открыть папку"), QMessageBox::Ok);
        failed.setObjectName("dlgOpenFailed");
        failed.setTextFormat(Qt::PlainText);
        SetPlainInformativeText(failed, ShownName(folder));
        failed.exec();
    }
}

void TFrmMain::ShowError(const QString& text, const QString& file) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    this);
    box.setObjectName("dlgError");
    box.setTextFormat(Qt::PlainText); // error texts may hold names, and so does the file's
    if (!file.isEmpty())
        SetPlainInformativeText(box, ShownName(file));
    box.exec();
}

} // namespace dorvane
