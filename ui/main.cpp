// Dorvane's window program: set the application's title, show the main window, run the loop.
#include "ui/AppIcon.h"
#include "ui/FrmMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvane"));
    QApplication::setApplicationVersion(QStringLiteral(DORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvane"));
    QApplication::setWindowIcon(dorvane::AppIcon());
    dorvane::TFrmMain form;
    form.show();
    return QApplication::exec();
}
