/*
 * Runs a modal QFileDialog for opening or saving and returns the confirmed path, or nothing on
 * cancel. Opening starts in the folder that the last confirmed open left in lastFolder_.
 */
#include "dialogs/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vornix {

std::optional<QString> QtFileChooser::ChooseFileToOpen(QWidget* owner, const QString& defaultSuffix,
                                                       const QStringList& nameFilters) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Limits the choice to a single file that already exists.
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.setNameFilters(nameFilters);
  dialog.setDirectory(StartFolder());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().first();
  // Reached only after a confirmed choice, so cancelling keeps the earlier folder.
  lastFolder_ = QFileInfo(chosen).absolutePath();
  return chosen;
}

QString QtFileChooser::StartFolder() const { return lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_; }
std::optional<QString> QtFileChooser::ChooseFileToSave(QWidget* owner, const QString& defaultSuffix,
                                                       const QStringList& nameFilters, QString& chosenFilter) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.setNameFilters(nameFilters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // Written only on confirmation; after a cancel the caller's string is unchanged.
  chosenFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles().first();
}

}  // namespace vornix
