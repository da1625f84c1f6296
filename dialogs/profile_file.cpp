#include "dialogs/profile_file.h"

#include <QFile>
#include <QSaveFile>

namespace vornix {
namespace {

bool IsSectionLine(const QString& line) { return line.trimmed().startsWith(QLatin1Char('[')); }

QString SectionName(const QString& line) {
  const QString t = line.trimmed();
  const int end = t.indexOf(QLatin1Char(']'));
  return (end < 0 ? t.mid(1) : t.mid(1, end - 1)).trimmed();
}

// A key line's key, or a null string for a line that is not one.
QString KeyOf(const QString& line) {
  const int eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.left(eq).trimmed();
}

// Cuts to at most `limit` UTF-16 units without splitting a surrogate pair.
QString CutTo(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  int n = limit;
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

}  // namespace

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QString text = QString::fromUtf8(file.readAll());
  lines_ = text.split(QLatin1Char('\n'));
  for (QString& line : lines_)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
}

int ProfileFile::FindSection(const QString& section) const {
  for (int i = 0; i < lines_.size(); ++i)
    if (IsSectionLine(lines_[i]) && SectionName(lines_[i]).compare(section, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int ProfileFile::FindKey(int sectionLine, const QString& key) const {
  for (int i = sectionLine + 1; i < lines_.size() && !IsSectionLine(lines_[i]); ++i)
    if (KeyOf(lines_[i]).compare(key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString ProfileFile::GetString(const QString& section, const QString& key, int bufferSize) const {
  const int s = FindSection(section);
  const int k = s < 0 ? -1 : FindKey(s, key);
  if (k < 0) return {};
  const QString& line = lines_[k];
  QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
  if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
      value.back() == value.front())
    value = value.mid(1, value.size() - 2);
  return CutTo(value, bufferSize - 1);
}

void ProfileFile::SetString(const QString& section, const QString& key, const QString& value) {
  QString flat = value;
  flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QString line = key + QLatin1Char('=') + flat;
  int s = FindSection(section);
  if (s < 0) {
    lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
    lines_.append(line);
    return;
  }
  const int k = FindKey(s, key);
  if (k >= 0) {
    lines_[k] = line;
    return;
  }
  int end = s + 1;
  while (end < lines_.size() && !IsSectionLine(lines_[end])) ++end;
  while (end > s + 1 && lines_[end - 1].trimmed().isEmpty()) --end;
  lines_.insert(end, line);
}

bool ProfileFile::Save() const {
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray bytes;
  for (const QString& line : lines_) bytes += line.toUtf8() + "\r\n";
  return file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace vornix
