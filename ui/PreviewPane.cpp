// The Qt preview pane: text, hex and errors in a read-only box, images fitted to the pane.
#include "ui/PreviewPane.h"

#include "ui/QtText.h"
#include "window/Preview.h"
#include "window/WindowTexts.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace dorvane {

TPreviewPane::TPreviewPane(QWidget* parent)
    : QStackedWidget(parent), Text(new QPlainTextEdit(this)), ImageArea(new QScrollArea(this)),
      Image(new QLabel) {
    Text->setObjectName("prvText");
    Text->setReadOnly(true);
    Text->setUndoRedoEnabled(false);
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text->setAccessibleName(Q(texts::PreviewName));
    Image->setObjectName("prvImage");
    Image->setAlignment(Qt::AlignCenter);
    Image->setAccessibleName(Q(texts::PreviewName));
    ImageArea->setWidget(Image); // the area owns it
    ImageArea->setWidgetResizable(true);
    ImageArea->setAccessibleName(Q(texts::PreviewName));
    addWidget(Text);
    addWidget(ImageArea);
    // Tab reaches the page shown.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(Text);
    setAccessibleName(Q(texts::PreviewName));
}

void TPreviewPane::ShowText(const QString& text, bool monospace, bool wrap) {
    Picture = QPixmap();
    Text->setFont(monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font());
    // An error's explanation reads as a paragraph; a file's lines stay as the file has them.
    Text->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Text->setPlainText(text); // names and contents are never markup
    setCurrentWidget(Text);
    setFocusProxy(Text);
}

void TPreviewPane::Show(const TPreview& preview) {
    QString text = Q(preview.Text);
    if (preview.Kind == TPreview::TKind::Image) {
        QPixmap picture;
        if (picture.loadFromData(preview.Bytes.data(), static_cast<uint>(preview.Bytes.size()))) {
            Picture = picture;
            setCurrentWidget(ImageArea);
            setFocusProxy(ImageArea);
            FitImage();
            return;
        }
        // A signature the toolkit cannot draw after all: its bytes.
        const TPreview bytes = HexPreview(preview.Bytes, preview.Bytes.size());
        ShowText(Q(bytes.Text) + (bytes.Cut ? "\n" + Q(texts::PreviewCut) : QString()), true,
                 false);
        return;
    }
    if (preview.Cut)
        text += "\n\n" + Q(texts::PreviewCut);
    ShowText(text, preview.Kind == TPreview::TKind::Hex, preview.Kind == TPreview::TKind::Error);
}

void TPreviewPane::Clear() {
    ShowText({}, false, false);
}

QString TPreviewPane::ShownText() const {
    return currentWidget() == Text ? Text->toPlainText() : QString();
}

bool TPreviewPane::WrapsLines() const {
    return Text->lineWrapMode() != QPlainTextEdit::NoWrap;
}

bool TPreviewPane::ShowsImage() const {
    return currentWidget() == ImageArea && !Picture.isNull();
}

void TPreviewPane::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    FitImage();
}

void TPreviewPane::FitImage() {
    if (Picture.isNull())
        return;
    const QSize room = ImageArea->viewport()->size();
    // Shrunk to fit, never enlarged: a small sprite stays sharp.
    if (Picture.width() > room.width() || Picture.height() > room.height())
        Image->setPixmap(Picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        Image->setPixmap(Picture);
}

} // namespace dorvane
