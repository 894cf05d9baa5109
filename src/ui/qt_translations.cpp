#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vireo {

QString InstallQtTranslations(QCoreApplication& app, const QLocale& locale) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(&app);
  // Qt's texts are English already; an English locale still gets the
  // window's Japanese rather than a mix of two languages.
  const bool english = locale.language() == QLocale::English || locale.language() == QLocale::C;
  if ((english || !translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) &&
      !translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                        folder)) {
    delete translator;
    return {};
  }
  app.installTranslator(translator);
  return translator->language();
}

}  // namespace vireo
