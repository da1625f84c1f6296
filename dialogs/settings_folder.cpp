#include "dialogs/settings_folder.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "dialogs/profile_file.h"

namespace vornix {
namespace {

QString UserSettingsFile(const QString& fileName) { return UserSettingsFolder() + QLatin1Char('/') + fileName; }

bool CanWriteFolder(const QString& folder) { return access(QFile::encodeName(folder).constData(), W_OK) == 0; }

bool IsBelow(const QString& path, const QString& top) { return path == top || path.startsWith(top + QLatin1Char('/')); }

QString UserSettingsFileCreatingFolder(const QString& fileName) {
  QDir().mkpath(UserSettingsFolder());
  return UserSettingsFile(fileName);
}

}  // namespace

bool IsInstalledProgramFolder(const QString& executableFolder) {
  const QString canonical = QFileInfo(executableFolder).canonicalFilePath();
  const QString folder = canonical.isEmpty() ? QDir::cleanPath(executableFolder) : canonical;
  // Root can write /usr/bin, but a file left there belongs to no package and
  // would hand root's settings to every user.
  for (const char* top : {"/usr", "/opt"})
    if (IsBelow(folder, QString::fromLatin1(top))) return true;
  return !CanWriteFolder(folder);
}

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
  if (IsInstalledProgramFolder(executableFolder)) return UserSettingsFileCreatingFolder(fileName);
  return beside.filePath();
}

QString SettingsWritePath(const QString& executableFolder, const QString& fileName) {
  if (IsInstalledProgramFolder(executableFolder)) return UserSettingsFileCreatingFolder(fileName);
  return SettingsFilePath(executableFolder, fileName);
}

QString SaveSettingsFile(const ProfileFile& file, const QString& executableFolder, const QString& fileName,
                         bool* besideRefused) {
  const QString beside = executableFolder + QLatin1Char('/') + fileName;
  if (!IsInstalledProgramFolder(executableFolder)) {
    const SettingsWrite written = file.Write(beside);
    if (written == SettingsWrite::Written) return beside;
    if (besideRefused) *besideRefused = written == SettingsWrite::NotOwnRegularFile;
  }
  // An installed program, the folder beside the program could not take the
  // file, or the name there is not this user's regular file.
  const QString user = UserSettingsFileCreatingFolder(fileName);
  return file.SaveAs(user) ? user : QString();
}

}  // namespace vornix
