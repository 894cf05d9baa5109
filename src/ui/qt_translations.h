#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// Qt's own texts (message-box buttons, the file dialog) in the user's
// language, from the system's Qt translations.
namespace vireo {

// Installs Qt's translation for locale's languages into app; when the system
// has none for them (a C or English locale), Japanese, the window's own
// language. Returns the file's language ("ja"), or empty when none loaded.
QString InstallQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

}  // namespace vireo
