#pragma once
// Qt's own texts (message box and file dialog buttons) in Chinese, as the rest
// of the window, whatever language the system is set to, from Qt's translations.

class QCoreApplication;

namespace vornix {

// Installs Qt's Chinese translation on the application; false when the system
// lacks it (Debian package qt6-translations-l10n; the buttons then stay in English).
bool InstallQtTranslation(QCoreApplication& application);

}  // namespace vornix
