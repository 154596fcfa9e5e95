// The folder picker of the Qt window.
#pragma once

#include <QString>

class QWidget;

namespace dorvane {

// Shows the system's folder picker owned by `owner` with `title` as its instruction. Returns
// the chosen folder, or empty text when the user cancels.
QString BrowseFolder(QWidget* owner, const QString& title);

} // namespace dorvane
