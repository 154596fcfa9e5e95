// Dorvane's window program: dorvane [FILE [DEST]]. Sets the application's title and language,
// shows the main window with the arguments taken in, runs the loop.
#include "ui/AppIcon.h"
#include "ui/FrmMain.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvane"));
    QApplication::setApplicationVersion(QStringLiteral(DORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvane"));
    QApplication::setWindowIcon(dorvane::AppIcon());
    dorvane::LoadRussianTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Распаковывает архивы PKG и файлы ZL."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Both optional, DEST only after FILE: the usage line reads "[FILE [DEST]]".
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Архив PKG или файл ZL, который открыть, или папка, куда распаковать."),
        QStringLiteral("[FILE"));
    parser.addPositionalArgument(QStringLiteral("DEST"), QStringLiteral("Папка, куда распаковать."),
                                 QStringLiteral("[DEST]]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 2)
        parser.showHelp(2);

    dorvane::TFrmMain form;
    form.TakeArguments(parser.positionalArguments());
    form.show();
    return QApplication::exec();
}
