#include "dialogs/persisted_texts.h"

#include <QFileInfo>

#include "dialogs/control_table.h"
#include "dialogs/message_sink.h"
#include "dialogs/profile_file.h"
#include "dialogs/settings_folder.h"

namespace vornix {
namespace {

const QString kSection = QStringLiteral("EditContent");
constexpr int kReadBuffer = 260;

QString Key(size_t index) { return QStringLiteral("Edit%1").arg(index); }

bool WriteTexts(const ControlTable& controls, const QString& path, std::span<const int> table) {
  ProfileFile file(path);
  for (size_t i = 0; i < table.size(); ++i) file.SetString(kSection, Key(i), controls.Text(table[i]));
  return file.Save();
}

}  // namespace

void RestoreControlTexts(ControlTable& controls, const QString& path, std::span<const int> table) {
  const ProfileFile file(path);
  for (size_t i = 0; i < table.size(); ++i) {
    const QString value = file.GetString(kSection, Key(i), kReadBuffer);
    if (!value.isEmpty()) controls.SetText(table[i], value);
  }
}

bool SaveControlTexts(const ControlTable& controls, const QString& path, std::span<const int> table,
                      MessageSink& messages, QWidget* owner) {
  if (WriteTexts(controls, path, table)) return true;
  // The folder beside the program could not take the file: keep the texts in the user's folder.
  if (WriteTexts(controls, UserSettingsFolder() + QLatin1Char('/') + QFileInfo(path).fileName(), table)) return true;
  messages.ShowMessage(owner, QStringLiteral("设置文件无法保存：%1").arg(path));
  return false;
}

}  // namespace vornix
