// The Qt contents tree: a tree view whose rows can be dragged out onto a file manager's folder.
#pragma once

#include <QMimeData>
#include <QTreeView>
#include <QUrl>
#include <functional>
#include <memory>

namespace dorvane {

// A tree view that, when its rows are dragged, has them unpacked first and hands the file
// manager the files made.
class TContentsTree final : public QTreeView {
    Q_OBJECT

public:
    // Unpacks the chosen rows and gives the files and folders made; none when it could not.
    using TDragOut = std::function<QList<QUrl>()>;

    explicit TContentsTree(QWidget* parent = nullptr) : QTreeView(parent) {}
    void SetDragOut(TDragOut dragOut) { DragOut = std::move(dragOut); }

    // What a drag of the chosen rows carries: the files made for them, or nothing.
    std::unique_ptr<QMimeData> DragData();

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    TDragOut DragOut;
};

} // namespace dorvane
