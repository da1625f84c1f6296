#pragma once
// A profile (INI) file as the settings files use it: sections of key=value
// lines. Values are read whole (a comma is part of the text), cut to what a
// read buffer of the given size holds, and written back in place. Lines the
// program does not change keep their bytes: a file brought from a Windows PC
// in its code page comes back as it was. Qt Core only.

#include <QByteArray>
#include <QList>
#include <QString>

#include "dialogs/settings_file_writer.h"

namespace vornix {

class ProfileFile {
 public:
  // Reads the file; a missing or unreadable file, or one that is not a
  // regular file (a FIFO would block the read), reads as empty.
  explicit ProfileFile(QString path);
  // The file as if `path` held `contents`; nothing is read.
  ProfileFile(QString path, const QByteArray& contents);

  // The value of `key` in `section` (both compared without case), blanks
  // around it and one pair of enclosing quotes removed, cut to bufferSize - 1
  // characters; an empty text when missing. A line that is not valid UTF-8 is
  // read as GB18030, the superset of the GBK code page of Chinese Windows.
  QString GetString(const QString& section, const QString& key, int bufferSize) const;
  // Writes the key's line in UTF-8, unless the line already reads as `value`.
  // Line breaks in `value` become blanks; a value with blanks around it, or
  // enclosed in quotes itself, is written in quotes so that it reads back whole.
  void SetString(const QString& section, const QString& key, const QString& value);

  // The file's bytes as Save() writes them.
  QByteArray Bytes() const;
  // Writes the file whole, through a temporary file that takes its name, and
  // only over a regular file of this user (WriteSettingsFile); a new file
  // gets at most `mode`'s permission bits.
  SettingsWrite Write(const QString& path, mode_t mode = kSharedSettingsMode) const;
  bool Save(mode_t mode = kSharedSettingsMode) const { return Write(path_, mode) == SettingsWrite::Written; }
  bool SaveAs(const QString& path) const { return Write(path) == SettingsWrite::Written; }
  const QString& Path() const { return path_; }

 private:
  struct Line {
    QByteArray bytes;  // as read or written, with its line end
    QString text;      // decoded, without the line end
  };

  int FindSection(const QString& section) const;
  int FindKey(int sectionLine, const QString& key) const;
  void Insert(int at, const QString& text);

  QString path_;
  QList<Line> lines_;
};

}  // namespace vornix
