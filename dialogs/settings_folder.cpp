#include "dialogs/settings_folder.h"

#include <unistd.h>

#include <QDir>

namespace vornix {

QString UserSettingsFolder() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/VornixPCTools");
}

QString SettingsFolder(const QString& executableFolder) {
  const QByteArray native = QFile::encodeName(executableFolder);
  return access(native.constData(), W_OK) == 0 ? executableFolder : UserSettingsFolder();
}

QString SettingsFilePath(const QString& executableFolder, const QString& fileName) {
  const QString folder = SettingsFolder(executableFolder);
  if (folder != executableFolder) QDir().mkpath(folder);
  return folder + QLatin1Char('/') + fileName;
}

}  // namespace vornix
