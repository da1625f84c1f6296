#include "dialogs/file_chooser.h"

#include <QFileDialog>

namespace vornix {

std::optional<QString> QtFileChooser::ChooseFileToOpen(QWidget* owner, const QString& defaultSuffix,
                                                       const QStringList& nameFilters) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.setNameFilters(nameFilters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<QString> QtFileChooser::ChooseFileToSave(QWidget* owner, const QString& defaultSuffix,
                                                       const QStringList& nameFilters, QString& chosenFilter) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.setNameFilters(nameFilters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  chosenFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles().first();
}

}  // namespace vornix
