#include "dialogs/persisted_texts.h"

#include <QDir>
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

}  // namespace

void RestoreControlTexts(ControlTable& controls, const QString& path, std::span<const int> table) {
  const ProfileFile file(path);
  for (size_t i = 0; i < table.size(); ++i) {
    const QString value = file.GetString(kSection, Key(i), kReadBuffer);
    if (!value.isEmpty()) controls.SetText(table[i], value);
  }
}

bool SaveControlTexts(const ControlTable& controls, QString& path, const QString& executableFolder,
                      std::span<const int> table, MessageSink& messages, QWidget* owner) {
  ProfileFile file(path);
  for (size_t i = 0; i < table.size(); ++i) file.SetString(kSection, Key(i), controls.Text(table[i]));
  bool refused = false;
  const QString written = SaveSettingsFile(file, executableFolder, QFileInfo(path).fileName(), &refused);
  if (written.isEmpty()) {
    messages.ShowMessage(owner, QStringLiteral("设置文件无法保存：%1").arg(path));
    return false;
  }
  // Said once a run: every later save goes the same way.
  static bool refusalShown = false;
  if (refused && !refusalShown) {
    refusalShown = true;
    messages.ShowMessage(owner, QStringLiteral("%1 不是本用户的普通文件，设置已保存到：%2")
                                    .arg(QDir(executableFolder).filePath(QFileInfo(path).fileName()), written));
  }
  path = written;
  return true;
}

}  // namespace vornix
