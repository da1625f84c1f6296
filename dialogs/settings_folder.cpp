#include "dialogs/settings_folder.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "dialogs/profile_file.h"

namespace vornix {
namespace {

QString UserSettingsFile(const QString& fileName) { return UserSettingsFolder() + QLatin1Char('/') + fileName; }

bool CanWriteFolder(const QString& folder) { return access(QFile::encodeName(folder).constData(), W_OK) == 0; }

}  // namespace

QString UserSettingsFolder() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/VornixPCTools");
}

QString SettingsFilePath(const QString& executableFolder, const QString& fileName) {
  const QFileInfo beside(executableFolder + QLatin1Char('/') + fileName);
  const QFileInfo user(UserSettingsFile(fileName));
  if (beside.isFile() && user.isFile())
    return user.lastModified() > beside.lastModified() ? user.filePath() : beside.filePath();
  if (beside.isFile()) return beside.filePath();
  if (user.isFile()) return user.filePath();
  if (CanWriteFolder(executableFolder)) return beside.filePath();
  QDir().mkpath(UserSettingsFolder());
  return user.filePath();
}

QString SaveSettingsFile(const ProfileFile& file, const QString& executableFolder, const QString& fileName) {
  const QString beside = executableFolder + QLatin1Char('/') + fileName;
  if (file.SaveAs(beside)) return beside;
  // The folder beside the program could not take the file: keep it in the user's folder.
  QDir().mkpath(UserSettingsFolder());
  const QString user = UserSettingsFile(fileName);
  return file.SaveAs(user) ? user : QString();
}

}  // namespace vornix
