// The Qt preview pane: an item's text, image or bytes as the window model made them.
#pragma once

#include <QPixmap>
#include <QStackedWidget>

class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace dorvane {

struct TPreview;

// Shows one item's preview: text and bytes in a read-only text box, an image the toolkit reads
// scaled down to fit, and below either a note when only the item's start is shown.
class TPreviewPane final : public QStackedWidget {
    Q_OBJECT

public:
    explicit TPreviewPane(QWidget* parent = nullptr);

    void Show(const TPreview& preview);
    // Nothing selected: an empty pane.
    void Clear();

    // What the pane shows as text, and whether an image is up (for tests and screen readers).
    QString ShownText() const;
    bool ShowsImage() const;
    // Whether long lines of the text shown break at the pane's width.
    bool WrapsLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // `wrap`: long lines break at the pane's width.
    void ShowText(const QString& text, bool monospace, bool wrap);
    void FitImage();

    QPlainTextEdit* Text;
    QScrollArea* ImageArea;
    QLabel* Image;
    QPixmap Picture; // as read, before it is fitted to the pane
};

} // namespace dorvane
