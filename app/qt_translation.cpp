/*
 * Loads Qt's base catalogue for Chinese (China) and installs it, or leaves the application as it
 * was.
 */
#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vornix {

bool InstallQtTranslation(QCoreApplication& application) {
  // installTranslator takes no ownership, so the application as parent keeps the translator alive.
  auto* translator = new QTranslator(&application);
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return application.installTranslator(translator);
}

}  // namespace vornix
