#pragma once
// Qt's own texts (message box and file dialog buttons) in the language of the
// system, from Qt's translations.

class QCoreApplication;
class QLocale;

namespace vornix {

// Installs Qt's translation for `locale` on the application; false when the
// system has none for it (the buttons then stay in English).
bool InstallQtTranslation(QCoreApplication& application, const QLocale& locale);

}  // namespace vornix
