// Dorvane's window program: dorvane [FILE [DEST]]. Sets the application's title and language,
// shows the main window with the arguments taken in, runs the loop.
#include "ui/AppIcon.h"
#include "ui/FrmMain.h"
#include "ui/Translations.h"
#include "window/WindowTexts.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
    namespace texts = dorvane::texts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvane"));
    QApplication::setApplicationVersion(QStringLiteral(DORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvane"));
    QApplication::setWindowIcon(dorvane::AppIcon());
    dorvane::LoadRussianTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(texts::ProgramSummary.data()));
    parser.addHelpOption();
    parser.addVersionOption();
    // Both optional, DEST only after FILE: the usage line reads "[FILE [DEST]]".
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QString::fromUtf8(texts::FileArgument.data()),
                                 QStringLiteral("[FILE"));
    parser.addPositionalArgument(QStringLiteral("DEST"),
                                 QString::fromUtf8(texts::DestArgument.data()),
                                 QStringLiteral("[DEST]]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 2)
        parser.showHelp(2);

    dorvane::TFrmMain form;
    form.TakeArguments(parser.positionalArguments());
    form.show();
    return QApplication::exec();
}
