#pragma once
// The file-open dialog behind one small interface, so tests can script the
// file the user picks without a modal loop.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace vornix {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The full path the user confirmed, or nothing when the dialog was cancelled.
  virtual std::optional<QString> ChooseFileToOpen(QWidget* owner, const QString& defaultSuffix,
                                                  const QStringList& nameFilters) = 0;
  // The path to save to and, in `chosenFilter`, the name filter the user chose;
  // nothing when cancelled. A chooser that cannot save never confirms.
  virtual std::optional<QString> ChooseFileToSave(QWidget* /*owner*/, const QString& /*defaultSuffix*/,
                                                  const QStringList& /*nameFilters*/, QString& /*chosenFilter*/) {
    return std::nullopt;
  }
};

// The program's own: a modal QFileDialog that opens in the folder of the
// last file chosen, else the home folder.
class QtFileChooser : public FileChooser {
 public:
  std::optional<QString> ChooseFileToOpen(QWidget* owner, const QString& defaultSuffix,
                                          const QStringList& nameFilters) override;
  std::optional<QString> ChooseFileToSave(QWidget* owner, const QString& defaultSuffix,
                                          const QStringList& nameFilters, QString& chosenFilter) override;
  QString StartFolder() const;

 private:
  QString lastFolder_;
};

}  // namespace vornix
