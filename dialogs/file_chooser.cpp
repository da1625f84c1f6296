#include "dialogs/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vornix {

std::optional<QString> QtFileChooser::ChooseFileToOpen(QWidget* owner, const QString& defaultSuffix,
                                                       const QStringList& nameFilters) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.setNameFilters(nameFilters);
  dialog.setDirectory(StartFolder());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().first();
  lastFolder_ = QFileInfo(chosen).absolutePath();
  return chosen;
}

QString QtFileChooser::StartFolder() const { return lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_; }

}  // namespace vornix
