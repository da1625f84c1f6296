#include "script/text_script.h"

#include <cmath>
#include <string>
#include <vector>

#include "script/line_scan.h"

namespace vornix {
namespace {

// The fullwidth colon as it reaches a line read one byte per character: its
// UTF-8 bytes. Its single-character form is the same bytes here.
constexpr std::string_view kFullwidthColon = "\xEF\xBC\x9A";
constexpr uint32_t kMaxExtendedId = 0x1FFFFFFF;

void ReplaceAll(std::string& text, std::string_view what, char with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    text.replace(at, what.size(), 1, with);
}

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    fields.push_back(TrimScriptSpace(text.substr(start, colon == std::string_view::npos ? colon : colon - start)));
    if (colon == std::string_view::npos) return fields;
    start = colon + 1;
  }
}

// "%2x %2x" (and, for the four bytes of an extended log line, two more).
struct IdentifierField {
  bool blank = false;  // nothing at all to read
  int count = 0;
  uint32_t bytes[4] = {};
};
IdentifierField ReadIdentifierField(std::string_view field) {
  IdentifierField id;
  LineScan scan(field);
  if (scan.AtEnd()) {
    id.blank = true;
    return id;
  }
  while (id.count < 4) {
    const std::optional<uint32_t> byte = scan.Hex(2);
    if (!byte) break;
    id.bytes[id.count++] = *byte & 0xFF;
  }
  return id;
}

std::optional<int32_t> ReadDelay(std::string_view field) { return LineScan(field).Decimal(); }

void ReadData(ScriptLine& line, std::string_view field) {
  line.dataCount = ReadDataField(field, line.data.data(), kMaxTextScriptData);
}

ScriptLine ParseLogLine(std::string text, ScriptLine line) {
  line.logLine = true;
  ReplaceAll(text, "<S>", ':');
  ReplaceAll(text, "<R>", ':');
  const std::vector<std::string_view> fields = SplitFields(text);
  line.timeStamp = LineScan(fields[0]).Float();
  if (line.timeStamp && !std::isfinite(*line.timeStamp)) {
    line.timeStamp.reset();
    line.kind = ScriptLineKind::NoFrame;  // a stamp no wait can be computed from
    line.noFrameReason = "time stamp not finite";
    return line;
  }
  const IdentifierField id = ReadIdentifierField(fields.size() > 1 ? fields[1] : std::string_view());
  if (id.blank) {
    line.kind = ScriptLineKind::Skipped;
    line.noFrameReason = "log line without identifier";
    return line;
  }
  if (id.count == 4) {
    // An extended frame's line: it goes back as the frame it records.
    line.identifier = id.bytes[0] << 24 | id.bytes[1] << 16 | id.bytes[2] << 8 | id.bytes[3];
    line.format = kExtendedFormat;
    if (line.identifier > kMaxExtendedId) {
      line.kind = ScriptLineKind::NoFrame;
      line.noFrameReason = "extended identifier above 0x1FFFFFFF";
    }
  } else {
    if (id.count >= 1) line.identifier = id.bytes[0] << 8 | (line.identifier & 0xFF);
    if (id.count >= 2) line.identifier = (line.identifier & 0xFF00) | id.bytes[1];
    if (line.HighByte() != 0) {
      line.kind = ScriptLineKind::Skipped;
      line.noFrameReason = "log line with identifier 0x100 or above";
      return line;
    }
  }
  if (fields.size() > 3) line.delay = ReadDelay(fields[3]);
  // A stamp and an identifier without a data field: nothing to send, and no
  // earlier line's bytes either.
  if (fields.size() < 3) {
    line.kind = ScriptLineKind::NoFrame;
    line.noFrameReason = "log line without data field";
    return line;
  }
  ReadData(line, fields[2]);
  if (line.kind != ScriptLineKind::NoFrame) line.kind = ScriptLineKind::Frame;
  return line;
}

ScriptLine ParseCommandLine(const std::string& text, ScriptLine line) {
  const std::vector<std::string_view> fields = SplitFields(text);
  int identifierBytes = 0;
  if (fields.size() == 1) {
    ReadData(line, fields[0]);
  } else {
    const IdentifierField id = ReadIdentifierField(fields[0]);
    identifierBytes = id.count;
    if (id.count >= 1) line.identifier = id.bytes[0] << 8 | (line.identifier & 0xFF);
    if (id.count >= 2) line.identifier = (line.identifier & 0xFF00) | id.bytes[1];
    ReadData(line, fields[1]);
    if (fields.size() >= 3) line.delay = ReadDelay(fields[2]);
  }
  // A line in which not one hex byte reads (bytes of NUL, a word) says
  // nothing to send: it is not an empty frame to the selected servo.
  if (identifierBytes == 0 && line.dataCount == 0) {
    line.kind = ScriptLineKind::NoFrame;
    line.noFrameReason = "no hex byte";
    return line;
  }
  line.kind = ScriptLineKind::Frame;
  return line;
}

}  // namespace

uint8_t ReadDataField(std::string_view field, uint8_t* out, int capacity) {
  int count = 0;
  for (size_t at = 0; at < field.size() && count < capacity; at += 3) {
    const std::optional<uint32_t> byte = LineScan(field.substr(at)).Hex(2);
    if (!byte) break;
    out[count++] = uint8_t(*byte);
  }
  return uint8_t(count);
}

ScriptLine ParseTextLine(std::string_view raw, int servoId) {
  ScriptLine line;
  line.identifier = uint32_t(servoId) & 0xFF;
  const std::string_view trimmed = TrimScriptSpace(raw);
  if (trimmed.empty()) return line;
  std::string text(trimmed);
  ReplaceAll(text, kFullwidthColon, ':');
  const bool logLine = text.find("<S>") != std::string::npos || text.find("<R>") != std::string::npos;
  return logLine ? ParseLogLine(std::move(text), line) : ParseCommandLine(text, line);
}

}  // namespace vornix
