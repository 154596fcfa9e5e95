// The Qt contents tree's drag: the rows unpacked, then offered to the drop as local files.
#include "ui/ContentsTree.h"

#include <QDrag>

namespace dorvane {

std::unique_ptr<QMimeData> TContentsTree::DragData() {
    const QList<QUrl> files = DragOut ? DragOut() : QList<QUrl>();
    if (files.isEmpty())
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setUrls(files);
    return data;
}

void TContentsTree::startDrag(Qt::DropActions supportedActions) {
    if (!(supportedActions & Qt::CopyAction))
        return;
    auto data = DragData();
    if (!data)
        return;
    // Owned by Qt from here, as every drag is: it goes once the drop is over.
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace dorvane
