// The Qt face of the window: its widgets, their fonts and looks, and the model's calls mapped
// onto them.
#include "ui/FrmMain.h"

#include "ui/ContentsModel.h"
#include "ui/ContentsTree.h"
#include "ui/FolderPicker.h"
#include "ui/PreviewPane.h"
#include "ui/QtText.h"
#include "window/Contents.h"
#include "window/ErrorHelp.h"
#include "window/Preview.h"
#include "window/WindowTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QHeaderView>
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
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>

namespace dorvane {

namespace {

template <class T> T* Make(QWidget* parent, const char* name) {
    auto* w = new T(parent); // owned by its parent, as every Qt child is
    w->setObjectName(QString::fromLatin1(name));
    return w;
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

QMessageBox::Icon IconOf(TBoxIcon icon) {
    switch (icon) {
    case TBoxIcon::Error:
        return QMessageBox::Critical;
    case TBoxIcon::Warning:
        return QMessageBox::Warning;
    case TBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The box's name, by which tests and screen readers' scripts find it.
QString BoxName(TMessageKind kind) {
    constexpr const char* names[] = {"dlgStop", "dlgDone", "dlgOpenFailed", "dlgError"};
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

} // namespace

// The window model's view of this window: its calls mapped onto the widgets.
class TFrmMain::TView final : public TWindowView {
public:
    explicit TView(TFrmMain& form) : Form(form) {}

    std::string Text(TControl control) const override {
        QWidget* w = Form.Widget(control);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return edit->text().toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return button->text().toStdString();
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text().toStdString();
        return {};
    }

    void SetText(TControl control, std::string_view text) override {
        QWidget* w = Form.Widget(control);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(Q(text));
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setText(Q(text));
            Form.BindMnemonic(control); // a new caption drops a button's shortcut
        } else if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(Q(text));
    }

    bool Checked(TControl control) const override {
        auto* button = qobject_cast<QAbstractButton*>(Form.Widget(control));
        return button != nullptr && button->isChecked();
    }

    void SetChecked(TControl control, bool checked) override {
        // A radio button checked clears the other; one unchecked stays so until the other is.
        if (auto* button = qobject_cast<QAbstractButton*>(Form.Widget(control)))
            button->setChecked(checked);
    }

    bool Enabled(TControl control) const override { return Form.Widget(control)->isEnabled(); }

    void SetEnabled(TControl control, bool enabled) override {
        Form.Widget(control)->setEnabled(enabled);
    }

    void SetTabStop(TControl control, bool on) override {
        Form.Widget(control)->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
    }

    void MoveFocusOffDisabled(TControl) override {
        // Qt moves the focus off a control it disables by itself.
    }

    void ClearRunDisplay() override {
        Form.memDebug->clear();
        Form.stsOverall->clear();
    }

    void AcceptDrops(bool) override {
        // A drop is refused while it is dragged over the window, as the model says (DroppedPath).
    }

    std::optional<std::string> ChooseFile(TFileKind kind) override {
        // One dialog for both buttons: it opens on the name last chosen through either of them,
        // its filter set for the box it fills.
        Form.dlgOpen->selectNameFilter(Form.dlgOpen->nameFilters().at(static_cast<int>(kind)));
        if (Form.dlgOpen->exec() != QDialog::Accepted || Form.dlgOpen->selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = Form.dlgOpen->selectedFiles().first();
        Form.dlgOpen->selectFile(chosen);
        return QDir::toNativeSeparators(chosen).toStdString();
    }

    std::optional<std::string> ChooseSaveFile(bool zlFile, const std::string& suggested) override {
        QFileDialog& dialog = *Form.dlgSave;
        dialog.selectNameFilter(dialog.nameFilters().at(zlFile ? 1 : 0));
        const QFileInfo name(QString::fromStdString(suggested));
        dialog.setDirectory(name.absolutePath());
        dialog.selectFile(name.fileName());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
    }

    std::string ChooseFolder(std::string_view title) override {
        return BrowseFolder(&Form, Q(title)).toStdString();
    }

    bool OpenFolder(const std::string& folder) override {
        return Form.FolderOpener(QUrl::fromLocalFile(QString::fromStdString(folder)));
    }

    void LetPostedThrough() override {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    void Later(std::function<void()> task) override {
        QMetaObject::invokeMethod(&Form, std::move(task), Qt::QueuedConnection);
    }

    void Close() override { Form.close(); }

    void ShowContents() override {
        Form.ContentsRows->Reset();
        // The row saying why the catalogue could not be read runs across every column.
        if (Form.ContentsRows->HasErrorRow())
            Form.tvContents->setFirstColumnSpanned(Form.ContentsRows->rowCount() - 1, {}, true);
        // What a filter finds is shown where it lies, its groups opened, while that is few
        // enough rows to look through; a filter that keeps most of a big archive is narrowed
        // further before it is opened.
        if (!Form.Model.Filter().Text().empty() &&
            Form.Model.Filter().VisibleCount() <= ExpandedRowsMax)
            Form.tvContents->expandAll();
    }

    void ShowPreview(const TPreview& preview) override { Form.pnlPreview->Show(preview); }

    std::string NewTempFolder() override {
        // Kept until the program ends: the file manager copies from it after the drop.
        auto folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid())
            return {};
        const std::string path = QDir::toNativeSeparators(folder->path()).toStdString();
        Form.DragFolders.push_back(std::move(folder));
        return path;
    }

    std::string FullPath(const std::string& path) const override {
        const QFileInfo info(QString::fromStdString(path));
        return QDir::toNativeSeparators(info.absoluteFilePath()).toStdString();
    }

    bool IsFolder(const std::string& path) const override {
        return QFileInfo(QString::fromStdString(path)).isDir();
    }

    std::string HomeFolder() const override {
        return QDir::toNativeSeparators(QDir::homePath()).toStdString();
    }

    TBoxAnswer Show(const TMessage& message) override {
        // The question and an error belong to the window; the completion box and what follows it
        // have no owner, and are centred on the screen.
        const bool owned =
            message.Kind == TMessageKind::StopQuestion || message.Kind == TMessageKind::Error;
        const auto buttons = message.Buttons == TBoxButtons::YesNo
                                 ? QMessageBox::Yes | QMessageBox::No
                                 : QMessageBox::Ok;
        QMessageBox box(IconOf(message.Icon), Q(message.Caption), Q(message.Text), buttons,
                        owned ? &Form : nullptr);
        box.setObjectName(BoxName(message.Kind));
        if (message.Kind != TMessageKind::StopQuestion && message.Kind != TMessageKind::Done)
            box.setTextFormat(Qt::PlainText); // error texts may hold names, and so does the file's
        QString detail = Q(message.Detail);
        if (!message.Help.empty())
            detail += (detail.isEmpty() ? "" : "\n\n") + Q(message.Help);
        if (!detail.isEmpty())
            SetPlainInformativeText(box, detail);
        QPushButton* open = nullptr;
        if (message.Buttons == TBoxButtons::OkOpenFolder) {
            open = box.addButton(Q(texts::OpenFolder), QMessageBox::ActionRole);
            open->setObjectName("btnOpenFolder");
            box.setEscapeButton(QMessageBox::Ok);
        }
        if (message.Buttons == TBoxButtons::YesNo) {
            box.setDefaultButton(QMessageBox::Yes);
            box.setWindowModality(Qt::ApplicationModal);
        } else {
            box.setDefaultButton(QMessageBox::Ok);
        }
        const int answer = box.exec();
        if (open != nullptr && box.clickedButton() == open)
            return TBoxAnswer::OpenFolder;
        if (message.Buttons == TBoxButtons::YesNo)
            return answer == QMessageBox::Yes ? TBoxAnswer::Yes : TBoxAnswer::No;
        return TBoxAnswer::Ok;
    }

private:
    static constexpr std::size_t ExpandedRowsMax = 10000;

    TFrmMain& Form;
};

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
      chkKeep(Make<QCheckBox>(this, "chkKeep")), chkAddNew(Make<QCheckBox>(this, "chkAddNew")),
      btnPack(Make<QPushButton>(this, "btnPack")), btnTest(Make<QPushButton>(this, "btnTest")),
      lblFilter(Make<QLabel>(this, "lblFilter")), edtFilter(Make<QLineEdit>(this, "edtFilter")),
      tvContents(Make<TContentsTree>(this, "tvContents")),
      pnlPreview(Make<TPreviewPane>(this, "pnlPreview")),
      dlgOpen(Make<QFileDialog>(this, "dlgOpen")), dlgSave(Make<QFileDialog>(this, "dlgSave")),
      View(std::make_unique<TView>(*this)),
      Ops({.Log = memDebug, .Status = stsText, .Progress = prgFile, .Overall = stsOverall}, *View,
          Runs),
      Runs(Ops), Model(*View, Runs, Ops),
      ContentsRows(new TContentsModel(
          Model.Contents(), Model.Filter(), Model.Choice(),
          [this](std::uint32_t entry, bool checked) {
              Model.CheckEntry(entry, checked);
              ContentsRows->ChecksChanged();
              tvContents->viewport()->update();
          },
          [this](std::uint32_t entry, int column) {
              return Q(Model.CellText(entry, static_cast<TContentsColumn>(column)));
          },
          this)),
      FolderOpener([](const QUrl& folder) { return QDesktopServices::openUrl(folder); }) {
    setObjectName("FrmMain");
    setWindowTitle(Q(texts::Title));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    // Where the designed face is missing, the fallback is wider: narrow it to fit the layout.
    if (!QFontInfo(font).exactMatch())
        font.setStretch(QFont::SemiCondensed);
    setFont(font);

    // Enter starts the run from any edit box; on a focused button it presses that button.
    btnUnPack->setDefault(true);
    for (auto* b : {btnPkg, btnZL, btnDest, btnPack, btnTest})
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
          static_cast<QWidget*>(edtDest), static_cast<QWidget*>(memDebug), memDebug->viewport(),
          static_cast<QWidget*>(edtFilter), tvContents->viewport()})
        w->installEventFilter(this);

    const QStringList filters{Q(texts::PkgFilter) + " (" + Q(texts::PkgPatterns) + ")",
                              Q(texts::ZlFilter) + " (" + Q(texts::ZlPatterns) + ")",
                              Q(texts::AllFilesFilter) + " (" + Q(texts::AllFilesPatterns) + ")"};
    dlgOpen->setNameFilters(filters);
    dlgOpen->setFileMode(QFileDialog::ExistingFile); // a run on a missing file would only fail
    dlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpen->setOption(QFileDialog::DontUseNativeDialog);
    dlgOpen->setSizeGripEnabled(true);
    // The same filters; a name typed with none of the filter's extensions is taken as typed,
    // and replacing a file is asked first.
    dlgSave->setWindowTitle(Q(texts::PackDialogTitle));
    dlgSave->setNameFilters(filters);
    dlgSave->setFileMode(QFileDialog::AnyFile);
    dlgSave->setAcceptMode(QFileDialog::AcceptSave);
    dlgSave->setOption(QFileDialog::DontUseNativeDialog);
    dlgSave->setSizeGripEnabled(true);

    // The pane: the contents with their filter and check boxes, and the preview.
    edtFilter->setClearButtonEnabled(true);
    lblFilter->setBuddy(edtFilter);
    tvContents->setModel(ContentsRows);
    tvContents->setUniformRowHeights(true); // 100 000 rows are laid out without measuring each
    tvContents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvContents->setDragEnabled(true);
    tvContents->setDragDropMode(QAbstractItemView::DragOnly);
    tvContents->header()->setStretchLastSection(false);
    tvContents->header()->setSectionResizeMode(TContentsModel::Name, QHeaderView::Stretch);
    for (int column = TContentsModel::Kind; column < TContentsModel::Columns; ++column)
        tvContents->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    tvContents->SetDragOut([this] {
        QList<QUrl> urls;
        for (const std::string& file : Model.DragOut(ChosenEntries()))
            urls << QUrl::fromLocalFile(QString::fromStdString(file));
        return urls;
    });
    connect(edtFilter, &QLineEdit::textChanged, this,
            [this](const QString& text) { Model.FilterChanged(text.toStdString()); });
    connect(tvContents->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    Model.EntryChosen(TContentsModel::EntryOf(current));
                else
                    pnlPreview->Clear();
            });
    connect(edtPkg, &QLineEdit::editingFinished, this, [this] { Model.ArchiveBoxLeft(); });

    for (TControl control : AllControls)
        Widget(control)->setAccessibleName(Q(AccessibleName(control)));

    QWidget* previous = nullptr;
    for (TControl control : AllControls) {
        if (!TakesTab(control))
            continue;
        if (previous != nullptr)
            setTabOrder(previous, Widget(control));
        previous = Widget(control);
    }

    for (TControl control : {TControl::rdbPkg, TControl::rdbZL, TControl::btnPkg, TControl::btnZL,
                             TControl::btnDest, TControl::btnUnPack, TControl::chkKeep,
                             TControl::chkAddNew, TControl::btnPack, TControl::btnTest})
        connect(static_cast<QAbstractButton*>(Widget(control)), &QAbstractButton::clicked, this,
                [this, control] { Model.Clicked(control); });

    Model.Start();
    BindMnemonics();
    setMinimumSize(WindowMinWidth, MinHeight);
    resize(WindowDesignWidth, DesignHeight);
    LayOut();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    edtPkg->setFocus();
}

TFrmMain::~TFrmMain() {
    // The widgets outlive the window model they show: as they are hidden and torn down, none may
    // reach it.
    edtPkg->disconnect(this);
    edtFilter->disconnect(this);
    tvContents->selectionModel()->disconnect(this);
    tvContents->setModel(nullptr);
}

QWidget* TFrmMain::Widget(TControl control) const {
    switch (control) {
    case TControl::edtPkg:
        return edtPkg;
    case TControl::btnUnPack:
        return btnUnPack;
    case TControl::edtDest:
        return edtDest;
    case TControl::memDebug:
        return memDebug;
    case TControl::prgFile:
        return prgFile;
    case TControl::btnPkg:
        return btnPkg;
    case TControl::btnDest:
        return btnDest;
    case TControl::chkShowAddr:
        return chkShowAddr;
    case TControl::chkNoz:
        return chkNoz;
    case TControl::edtZL:
        return edtZL;
    case TControl::btnZL:
        return btnZL;
    case TControl::rdbPkg:
        return rdbPkg;
    case TControl::rdbZL:
        return rdbZL;
    case TControl::lblDest:
        return lblDest;
    case TControl::stsInfo:
        return stsInfo;
    case TControl::chkKeep:
        return chkKeep;
    case TControl::chkAddNew:
        return chkAddNew;
    case TControl::btnPack:
        return btnPack;
    case TControl::btnTest:
        return btnTest;
    case TControl::lblFilter:
        return lblFilter;
    case TControl::edtFilter:
        return edtFilter;
    case TControl::tvContents:
        return tvContents;
    case TControl::pnlPreview:
        return pnlPreview;
    }
    return nullptr;
}

void TFrmMain::BindMnemonics() {
    for (TControl control : AllControls) {
        const std::string_view letter = Mnemonic(control);
        QWidget* target = Widget(MnemonicTarget(control));
        if (letter.empty() || qobject_cast<QAbstractButton*>(target) != nullptr)
            continue; // none, or the button's own (BindMnemonic)
        const QKeySequence keys(QStringLiteral("Alt+") + Q(letter));
        auto* shortcut = new QShortcut(keys, this); // owned by the window
        connect(shortcut, &QShortcut::activated, target,
                [target] { target->setFocus(Qt::ShortcutFocusReason); });
        Widget(control)->setToolTip(keys.toString(QKeySequence::NativeText));
    }
    for (TControl control : AllControls)
        BindMnemonic(control);
}

void TFrmMain::BindMnemonic(TControl control) {
    auto* button = qobject_cast<QAbstractButton*>(Widget(control));
    const std::string_view letter = Mnemonic(control);
    if (button == nullptr || letter.empty())
        return;
    // The caption keeps its text as it stands: the letter is bound, and named in the tip, while
    // the caption holds it ("Прервать" has no "Р").
    const QKeySequence keys(QStringLiteral("Alt+") + Q(letter));
    const bool holds = button->text().contains(Q(letter), Qt::CaseInsensitive);
    button->setShortcut(holds ? keys : QKeySequence());
    button->setToolTip(holds ? keys.toString(QKeySequence::NativeText) : QString());
}

std::vector<std::uint32_t> TFrmMain::ChosenEntries() const {
    std::vector<std::uint32_t> entries;
    for (const QModelIndex& row : tvContents->selectionModel()->selectedRows())
        entries.push_back(TContentsModel::EntryOf(row));
    return entries;
}

void TFrmMain::LayOut() {
    for (const TPlaced& p : dorvane::LayOut(width(), height()))
        Widget(p.Control)->setGeometry(p.Rect.Left, p.Rect.Top, p.Rect.Width, p.Rect.Height);
}

void TFrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

// Files and folders brought in from outside: a drop, or the program's arguments.

bool TFrmMain::TakePath(const QString& path) {
    return Model.TakePath(path.toStdString());
}

bool TFrmMain::TakePaths(const QStringList& paths) {
    std::vector<std::string> taken;
    for (const QString& path : paths)
        taken.push_back(path.toStdString());
    return Model.TakePaths(taken);
}

void TFrmMain::TakeArguments(const QStringList& arguments) {
    // A launcher may hand a file's URL rather than its path. Only "file://" makes one: a name
    // such as "file:x.pkg" is a file of the current folder, as any other program takes it.
    std::vector<std::string> paths;
    for (const QString& argument : arguments) {
        QString path = argument;
        if (argument.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive)) {
            const QUrl url(argument);
            if (url.isLocalFile())
                path = url.toLocalFile();
        }
        paths.push_back(path.toStdString());
    }
    Model.TakeArguments(paths);
}

std::optional<QStringList> TFrmMain::DroppedPaths(const QDropEvent& event) const {
    if (!Model.TakesDrops() || event.source() == tvContents) // its own rows dragged back
        return std::nullopt;
    const QMimeData* data = event.mimeData();
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty())
        return std::nullopt;
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return std::nullopt;
        const QString path = url.toLocalFile();
        // A file manager drops "file://" addresses, whole paths: one with no "//" ("file:x.pkg")
        // would be taken from this program's current folder, which the user never saw.
        if (path.isEmpty() || QDir::isRelativePath(path) || !QFileInfo::exists(path))
            return std::nullopt;
        // Several at once are files to unpack; a folder among them has no place.
        if (data->urls().size() > 1 && QFileInfo(path).isDir())
            return std::nullopt;
        paths << path;
    }
    return paths;
}

bool TFrmMain::HandleDrop(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedPaths(*drag)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const auto paths = DroppedPaths(*drop);
        if (paths && TakePaths(*paths)) {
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
    if (!Model.RequestClose()) {
        // The run goes on to its end; the window closes once it has returned.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace dorvane
