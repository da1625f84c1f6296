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
};

// The program's own: a modal QFileDialog that opens in the folder of the
// last file chosen, else the home folder.
class QtFileChooser : public FileChooser {
 public:
  std::optional<QString> ChooseFileToOpen(QWidget* owner, const QString& defaultSuffix,
                                          const QStringList& nameFilters) override;
  QString StartFolder() const;

 private:
  QString lastFolder_;
};

}  // namespace vornix
