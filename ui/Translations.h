// Qt's own Russian translations of its standard buttons and dialogs.
#pragma once

class QCoreApplication;

namespace dorvane {

// Installs Qt's own Russian translations on `app`, so that standard buttons, dialogs and
// context menus speak the window's language. False when they are not installed on this
// system: the window still works, those texts stay in English.
bool LoadRussianTranslations(QCoreApplication& app);

} // namespace dorvane
