#pragma once
// A profile (INI) file as the settings files use it: sections of key=value
// lines. Values are read whole (a comma is part of the text), cut to what a
// read buffer of the given size holds, and written back in place; lines the
// program does not know are kept.

#include <QString>
#include <QStringList>

namespace vornix {

class ProfileFile {
 public:
  // Reads the file; a missing or unreadable file reads as empty.
  explicit ProfileFile(QString path);

  // The value of `key` in `section` (both compared without case), blanks
  // around it and one pair of enclosing quotes removed, cut to bufferSize - 1
  // characters; an empty text when missing.
  QString GetString(const QString& section, const QString& key, int bufferSize) const;
  void SetString(const QString& section, const QString& key, const QString& value);

  // Writes the file whole, through a temporary file; false when that fails.
  bool Save() const;
  const QString& Path() const { return path_; }

 private:
  int FindSection(const QString& section) const;
  int FindKey(int sectionLine, const QString& key) const;

  QString path_;
  QStringList lines_;
};

}  // namespace vornix
