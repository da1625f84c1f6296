#include "script/trace_versions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "script/line_scan.h"
#include "script/trace_script.h"

namespace vornix {
namespace {

constexpr std::string_view kVersionHeader = ";$FILEVERSION=";
constexpr std::string_view kColumnsHeader = ";$COLUMNS=";
constexpr std::string_view kColumnLetters = "NOTBIdRlLD";
constexpr size_t kStandardDigits = 4;
constexpr size_t kExtendedDigits = 8;
constexpr uint32_t kMaxExtendedIdentifier = 0x1FFFFFFF;

// The columns of each version, as letters of the 2.x ";$COLUMNS=" line; in
// 1.x files the message number is followed by ")" and R is the "-" column.
std::string_view DefaultColumns(TraceVersion version) {
  switch (version) {
    case TraceVersion::V1_0:
      return "NOILD";
    case TraceVersion::V1_1:
      return "NOTILD";
    case TraceVersion::V1_2:
      return "NOBTILD";
    case TraceVersion::V1_3:
      return "NOBTIRLD";
    case TraceVersion::V2_0:
      return "NOTIdlD";
    case TraceVersion::V2_1:
    case TraceVersion::None:
      break;
  }
  return "NOTBIdRLD";
}

// The column a line of the column-header comment names (";   |   |   Bus"):
// its letter, or 0 when the line names none.
char NamedColumn(std::string_view commentLine) {
  if (commentLine.empty() || commentLine.front() != ';') return 0;
  std::string_view name = commentLine.substr(1);
  const size_t lastMark = name.rfind('|');
  if (lastMark != std::string_view::npos) name = name.substr(lastMark + 1);
  name = TrimScriptSpace(name);
  std::string lower(name);
  for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  constexpr std::pair<std::string_view, char> kNames[] = {{"message number", 'N'},
                                                          {"time offset (ms)", 'O'},
                                                          {"bus", 'B'},
                                                          {"type", 'T'},
                                                          {"message type", 'T'},
                                                          {"id (hex)", 'I'},
                                                          {"reserved", 'R'},
                                                          {"data length code", 'L'},
                                                          {"data length", 'L'},
                                                          {"data bytes (hex)", 'D'},
                                                          {"data bytes (hex) ...", 'D'}};
  for (const auto& [text, letter] : kNames)
    if (lower == text) return letter;
  return 0;
}

// The 1.x version whose columns these are; None for any other list.
TraceVersion VersionOfNamedColumns(std::string_view letters) {
  constexpr std::pair<std::string_view, TraceVersion> kLayouts[] = {{"NOILD", TraceVersion::V1_0},
                                                                    {"NOTILD", TraceVersion::V1_1},
                                                                    {"NOBTILD", TraceVersion::V1_2},
                                                                    {"NOBTIRLD", TraceVersion::V1_3}};
  for (const auto& [columns, version] : kLayouts)
    if (letters == columns) return version;
  return TraceVersion::None;
}

bool IsVersion1(TraceVersion version) {
  return version == TraceVersion::V1_0 || version == TraceVersion::V1_1 || version == TraceVersion::V1_2 ||
         version == TraceVersion::V1_3;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsScriptSpace(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsScriptSpace(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

bool AllOf(std::string_view word, bool (*test)(char)) {
  return !word.empty() && std::all_of(word.begin(), word.end(), test);
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return HexDigitValue(c) >= 0; }

uint32_t HexValue(std::string_view word) {
  uint32_t value = 0;
  for (char c : word) value = value * 16 + uint32_t(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  return value;
}

// What a type word (1.x "Rx"/"Tx"/"Error"/"Warng", 2.x two letters) says the line is.
// nullptr for a data frame, else why the line gives none.
const char* TypeRefusal(std::string_view type) {
  if (type == "Rx" || type == "Tx" || type == "DT") return nullptr;
  if (type == "RR") return "remote request";
  if (type == "FD" || type == "FB" || type == "FE" || type == "BI") return "CAN FD frame";
  if (type == "Error" || type == "ER") return "error frame";
  if (type == "Warng" || type == "ST" || type == "EC" || type == "EV") return "status or event line";
  return "type column unreadable";
}

const char* Unreadable(char column) {
  switch (column) {
    case 'N':
      return "message number unreadable";
    case 'O':
      return "time offset unreadable";
    case 'B':
      return "bus column unreadable";
    case 'I':
      return "identifier not 4 or 8 hex digits";
    case 'd':
      return "direction column missing";
    case 'R':
      return "reserved column is not \"-\"";
    case 'l':
    case 'L':
      return "length column unreadable";
  }
  return "unreadable";
}

// The message number: digits, and in 1.x files the ")" right after them.
bool MessageNumber(std::string_view word, bool version1) {
  if (version1) {
    if (word.empty() || word.back() != ')') return false;
    word.remove_suffix(1);
  }
  return AllOf(word, IsDigit);
}

bool IsTraceIdentifier(std::string_view word) {
  return AllOf(word, IsHexDigit) && (word.size() == kStandardDigits || word.size() == kExtendedDigits);
}

bool IsNumber(std::string_view word) {
  LineScan scan(word);
  return scan.Float() && scan.AtEnd();
}

// The version whose columns an unversioned line has, when the two fixed
// layouts would not read it whole: the 1.0 shape "N) offset ID DLC data"
// (written without a header by converters), and a line of either layout whose
// identifier has 8 digits. Nothing: the fixed layouts read it.
std::optional<TraceVersion> UnversionedShape(std::string_view raw) {
  if (!raw.empty() && raw.front() == ';') return std::nullopt;
  const std::vector<std::string_view> words = Words(raw);
  const auto identifierAt = [&](size_t at, size_t digits) {
    return words.size() > at && IsTraceIdentifier(words[at]) && words[at].size() == digits;
  };
  const bool layoutA = TraceLayoutFor(TrimScriptSpace(raw)) == TraceLayout::A;
  if (!layoutA && words.size() > 3 && MessageNumber(words[0], true) && IsNumber(words[1]) &&
      IsTraceIdentifier(words[2]) && AllOf(words[3], IsDigit))
    return TraceVersion::V1_0;
  if (layoutA && identifierAt(4, kExtendedDigits)) return TraceVersion::V1_3;
  if (!layoutA && identifierAt(3, kExtendedDigits)) return TraceVersion::V2_0;
  return std::nullopt;
}

// A line of the column-header comment, in a file that has named no version:
// the comment lists the columns from "Message Number" to "Data Bytes (hex)".
void ReadColumnName(std::string_view commentLine, TraceFormat& format) {
  if (format.version != TraceVersion::None) return;
  const char column = NamedColumn(commentLine);
  if (column == 0) return;
  if (column == 'N') format.namedColumns.clear();
  format.namedColumns += column;
  if (column == 'D') format.version = VersionOfNamedColumns(format.namedColumns);
}

}  // namespace

ScriptLine ParseUnversionedTraceLine(std::string_view line) {
  if (const std::optional<TraceVersion> shape = UnversionedShape(line))
    return ParseVersionedTraceLine(line, TraceFormat{*shape, {}, {}});
  return ParseTraceLine(line);
}

void ReadTraceHeader(std::string_view commentLine, TraceFormat& format) {
  const std::string_view text = TrimScriptSpace(commentLine);
  if (text.substr(0, kVersionHeader.size()) == kVersionHeader) {
    const std::string_view value = TrimScriptSpace(text.substr(kVersionHeader.size()));
    constexpr std::pair<std::string_view, TraceVersion> kVersions[] = {
        {"1.0", TraceVersion::V1_0}, {"1.1", TraceVersion::V1_1}, {"1.2", TraceVersion::V1_2},
        {"1.3", TraceVersion::V1_3}, {"2.0", TraceVersion::V2_0}, {"2.1", TraceVersion::V2_1}};
    format.version = TraceVersion::None;
    for (const auto& [name, version] : kVersions)
      if (value == name) format.version = version;
    return;
  }
  if (text.substr(0, kColumnsHeader.size()) != kColumnsHeader) {
    ReadColumnName(text, format);
    return;
  }
  std::string columns;
  std::string_view list = TrimScriptSpace(text.substr(kColumnsHeader.size()));
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view letter = TrimScriptSpace(list.substr(0, comma));
    if (letter.size() != 1 || kColumnLetters.find(letter[0]) == std::string_view::npos) return;
    columns += letter[0];
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  // The data bytes are the rest of the line: a list without them at its end is not one this reader knows.
  if (columns.empty() || columns.back() != 'D' || columns.find('D') != columns.size() - 1) return;
  format.columns = columns;
}

ScriptLine ParseVersionedTraceLine(std::string_view raw, const TraceFormat& format) {
  ScriptLine line;
  if (!raw.empty() && raw.front() == ';') {
    line.kind = ScriptLineKind::Comment;
    return line;
  }
  const std::vector<std::string_view> words = Words(raw);
  if (words.empty()) return line;
  line.kind = ScriptLineKind::NoFrame;
  const bool version1 = IsVersion1(format.version);
  const std::string_view columns =
      !version1 && !format.columns.empty() ? std::string_view(format.columns) : DefaultColumns(format.version);
  size_t at = 0;
  bool extended = false;
  for (char column : columns) {
    if (column == 'D') break;
    if (at >= words.size()) {
      line.noFrameReason = Unreadable(column);
      return line;
    }
    const std::string_view word = words[at++];
    bool read = true;
    switch (column) {
      case 'N':
        read = MessageNumber(word, version1);
        break;
      case 'O': {
        LineScan scan(word);
        const std::optional<double> offset = scan.Float();
        read = offset && scan.AtEnd();
        if (read && !std::isfinite(*offset)) {
          line.noFrameReason = "time offset not finite";
          return line;
        }
        if (read) line.timeStamp = *offset;
        break;
      }
      case 'T':
        if (const char* refusal = TypeRefusal(word)) {
          line.noFrameReason = refusal;
          return line;
        }
        break;
      case 'I':
        read = IsTraceIdentifier(word);
        if (read) {
          extended = word.size() == kExtendedDigits;
          line.identifier = HexValue(word);
        }
        break;
      case 'B':
      case 'l':
      case 'L':
        read = AllOf(word, IsDigit);
        break;
      case 'R':
        read = word == "-";
        break;
      case 'd':
        break;  // Rx or Tx: every data line is replayed
    }
    if (!read) {
      line.noFrameReason = Unreadable(column);
      return line;
    }
    ++line.fieldsRead;
  }
  int bytes = 0;
  for (; at < words.size() && bytes < kMaxFrameData; ++at) {
    const std::string_view word = words[at];
    if (bytes == 0 && word == "RTR") {
      line.noFrameReason = "remote request";
      return line;
    }
    if (word.size() > 2 || !AllOf(word, IsHexDigit)) break;
    line.data[bytes++] = uint8_t(HexValue(word));
  }
  line.fieldsRead += bytes;
  // An 8-digit identifier is the extended frame the trace recorded: sent as
  // one, never as a standard frame, whatever its value.
  if (extended) line.format = kExtendedFormat;
  if (bytes == 0) {
    line.noFrameReason = "no data bytes";
    return line;
  }
  line.complete = true;
  line.dataCount = uint8_t(std::min(bytes, kMaxTraceFrameData));
  if (extended && line.identifier > kMaxExtendedIdentifier) {
    line.noFrameReason = "extended identifier beyond 29 bits";
    return line;
  }
  if (!extended && line.identifier >= kTraceIdentifierLimit) {
    line.noFrameReason = "identifier not below 0x100";
    return line;
  }
  line.kind = ScriptLineKind::Frame;
  return line;
}

}  // namespace vornix
