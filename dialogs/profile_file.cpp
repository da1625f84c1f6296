#include "dialogs/profile_file.h"

#include <QFile>
#include <QStringDecoder>
#include <string>

#include "transport/regular_file.h"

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

bool EnclosedInQuotes(const QString& value) {
  return value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
         value.back() == value.front();
}

// A key line's value: blanks around it and one pair of enclosing quotes removed.
QString ValueOf(const QString& line) {
  const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
  return EnclosedInQuotes(value) ? value.mid(1, value.size() - 2) : value;
}

// The text to write for `value` so that ValueOf() reads it back: enclosed in
// quotes when blanks around it or a pair of its own quotes would be lost.
QString Written(const QString& value) {
  return EnclosedInQuotes(value) || value.trimmed() != value ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

// Cuts to at most `limit` UTF-16 units without splitting a surrogate pair.
QString CutTo(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  int n = limit;
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

// One line's text: UTF-8 when it is valid UTF-8, else GB18030 (which Qt
// decodes through ICU; without it the line reads with replacement characters,
// but its bytes are still kept).
QString Decode(QByteArrayView bytes) {
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
  return gb18030.isValid() ? QString(gb18030.decode(bytes)) : text;
}

QByteArrayView WithoutLineEnd(const QByteArray& line) {
  qsizetype n = line.size();
  if (n > 0 && line[n - 1] == '\n') --n;
  if (n > 0 && line[n - 1] == '\r') --n;
  return QByteArrayView(line.constData(), n);
}

}  // namespace

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {
  std::string contents;
  int error = 0;
  if (!ReadRegularFile(QFile::encodeName(path_).toStdString(), contents, error)) return;
  *this = ProfileFile(path_, QByteArray::fromStdString(contents));
}

ProfileFile::ProfileFile(QString path, const QByteArray& contents) : path_(std::move(path)) {
  for (qsizetype at = 0; at < contents.size();) {
    const qsizetype newline = contents.indexOf('\n', at);
    const qsizetype end = newline < 0 ? contents.size() : newline + 1;
    Line line{contents.mid(at, end - at), {}};
    line.text = Decode(WithoutLineEnd(line.bytes));
    // A byte order mark from a Windows editor is not part of the first line's text.
    if (at == 0 && line.text.startsWith(QChar(0xFEFF))) line.text.remove(0, 1);
    lines_.append(line);
    at = end;
  }
}

int ProfileFile::FindSection(const QString& section) const {
  for (int i = 0; i < lines_.size(); ++i)
    if (IsSectionLine(lines_[i].text) && SectionName(lines_[i].text).compare(section, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

int ProfileFile::FindKey(int sectionLine, const QString& key) const {
  for (int i = sectionLine + 1; i < lines_.size() && !IsSectionLine(lines_[i].text); ++i)
    if (KeyOf(lines_[i].text).compare(key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString ProfileFile::GetString(const QString& section, const QString& key, int bufferSize) const {
  const int s = FindSection(section);
  const int k = s < 0 ? -1 : FindKey(s, key);
  if (k < 0) return {};
  return CutTo(ValueOf(lines_[k].text), bufferSize - 1);
}

void ProfileFile::Insert(int at, const QString& text) {
  // The line before may be the file's last one, without a line end or with only its CR.
  if (at > 0) {
    QByteArray& before = lines_[at - 1].bytes;
    if (!before.endsWith('\n')) before += before.endsWith('\r') ? "\n" : "\r\n";
  }
  lines_.insert(at, Line{text.toUtf8() + "\r\n", text});
}

void ProfileFile::SetString(const QString& section, const QString& key, const QString& value) {
  QString flat = value;
  flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QString text = key + QLatin1Char('=') + Written(flat);
  int s = FindSection(section);
  if (s < 0) {
    Insert(int(lines_.size()), QLatin1Char('[') + section + QLatin1Char(']'));
    Insert(int(lines_.size()), text);
    return;
  }
  const int k = FindKey(s, key);
  if (k >= 0) {
    if (ValueOf(lines_[k].text) == flat) return;  // unchanged: its bytes stay as they are
    const bool hadLineEnd = lines_[k].bytes.endsWith('\n');
    lines_[k] = Line{text.toUtf8() + (hadLineEnd ? "\r\n" : ""), text};
    return;
  }
  int end = s + 1;
  while (end < lines_.size() && !IsSectionLine(lines_[end].text)) ++end;
  while (end > s + 1 && lines_[end - 1].text.trimmed().isEmpty()) --end;
  Insert(end, text);
}

QByteArray ProfileFile::Bytes() const {
  QByteArray bytes;
  for (const Line& line : lines_) bytes += line.bytes;
  return bytes;
}

SettingsWrite ProfileFile::Write(const QString& path, mode_t mode) const {
  const QByteArray bytes = Bytes();
  std::string error;
  return WriteSettingsFile(QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()),
                           mode, error);
}

}  // namespace vornix
