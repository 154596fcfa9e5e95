// The folder picker of the Qt window, opened on the destination's folder.
#include "ui/FolderPicker.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace dorvane {

QString BrowseFolder(QWidget* owner, const QString& title) {
    QFileDialog picker(owner, title);
    picker.setObjectName("dlgFolder");
    picker.setFileMode(QFileDialog::Directory);
    // Folders only, and no "new folder" button: the picker chooses, it does not create.
    picker.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly |
                      QFileDialog::DontUseNativeDialog);
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    picker.setDirectory(QDir(desktop).exists() ? desktop : QDir::homePath());
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(picker.selectedFiles().first());
}

} // namespace dorvane
