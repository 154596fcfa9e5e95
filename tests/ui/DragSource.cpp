// Another program to drag a file from, for trying the window's drop on a real desktop:
// dorvane-drag-source FILE shows a small window; pressing the mouse on it starts dragging FILE
// as a file manager does (a file:// URL).
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <memory>

namespace {

class TDragSource : public QLabel {
public:
    explicit TDragSource(QString path) : Path(std::move(path)) {
        setText(QFileInfo(Path).fileName());
        setAlignment(Qt::AlignCenter);
        setWindowTitle(QStringLiteral("drag-source"));
        resize(200, 80);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath())});
        auto* drag = new QDrag(this); // Qt deletes it when the drag ends
        drag->setMimeData(data.release());
        drag->exec(Qt::CopyAction);
    }

private:
    QString Path;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QApplication::arguments().size() != 2)
        return 2;
    TDragSource source(QApplication::arguments().at(1));
    source.move(0, 0);
    source.show();
    return QApplication::exec();
}
