/*
 * Keeps the two production texts as keys of one ini section. Reading and writing build the path
 * the same way and share the section and key names, so a change to one of these constants leaves
 * values already stored unread.
 */
#include "app/production_info_settings.h"

#include "dialogs/profile_file.h"
#include "dialogs/settings_folder.h"

namespace vornix {
namespace {

const QString kFileName = QStringLiteral("Production.ini");
const QString kSection = QStringLiteral("Production");
const QString kOperatorKey = QStringLiteral("operator");
const QString kStationKey = QStringLiteral("station");
constexpr int kValueBuffer = 256;

}  // namespace

ProductionSettings ReadProductionSettings(const QString& executableFolder) {
  const ProfileFile file(SettingsFilePath(executableFolder, kFileName));
  return {file.GetString(kSection, kOperatorKey, kValueBuffer), file.GetString(kSection, kStationKey, kValueBuffer)};
}

bool WriteProductionSettings(const QString& executableFolder, const ProductionSettings& settings) {
  ProfileFile file(SettingsFilePath(executableFolder, kFileName));
  file.SetString(kSection, kOperatorKey, settings.operatorName);
  file.SetString(kSection, kStationKey, settings.station);
  // SaveSettingsFile answers with a text, and an empty one counts as failure.
  return !SaveSettingsFile(file, executableFolder, kFileName).isEmpty();
}

}  // namespace vornix
