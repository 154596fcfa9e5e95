// Qt's own Russian translations of its standard buttons and dialogs, loaded at start.
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace dorvane {

bool LoadRussianTranslations(QCoreApplication& app) {
    auto qt = std::make_unique<QTranslator>();
    // The window is Russian whatever the system's language, so its standard texts are too.
    if (!qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    qt->setParent(&app); // kept as long as the application, which it serves
    return QCoreApplication::installTranslator(qt.release());
}

} // namespace dorvane
