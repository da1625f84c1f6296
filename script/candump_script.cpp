#include "script/candump_script.h"

#include <algorithm>
#include <cstdio>

#include "script/line_scan.h"

namespace vornix {
namespace {

constexpr uint32_t kErrorFrameFlag = 0x20000000;
constexpr uint32_t kMaxExtendedId = 0x1FFFFFFF;
constexpr int kStandardIdDigits = 3;
constexpr int kMaxSecondsDigits = 12;  // beyond any clock; keeps the microseconds in 64 bits

// "(seconds.micros)"; false when it is not there.
bool ReadTime(std::string_view& text, int64_t& timeUs) {
  if (text.empty() || text.front() != '(') return false;
  size_t at = 1;
  int64_t seconds = 0;
  int digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
    if (digits < kMaxSecondsDigits) seconds = seconds * 10 + (text[at] - '0');
  if (digits == 0 || digits > kMaxSecondsDigits || at >= text.size() || text[at] != '.') return false;
  int64_t micros = 0;
  int fraction = 0;
  for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++fraction)
    if (fraction < 6) micros = micros * 10 + (text[at] - '0');
  if (fraction == 0 || at >= text.size() || text[at] != ')') return false;
  for (; fraction < 6; ++fraction) micros *= 10;
  timeUs = seconds * 1'000'000 + micros;
  text.remove_prefix(at + 1);
  return true;
}

// Hex bytes up to the end or a blank, with optional '.' between bytes.
bool ReadBytes(std::string_view text, ScriptLine& line, int capacity) {
  size_t at = 0;
  int count = 0;
  while (at < text.size() && !IsScriptSpace(text[at])) {
    if (text[at] == '.') {
      ++at;
      continue;
    }
    if (at + 1 >= text.size() || HexDigitValue(text[at]) < 0 || HexDigitValue(text[at + 1]) < 0 || count == capacity)
      return false;
    line.data[count++] = uint8_t(HexDigitValue(text[at]) << 4 | HexDigitValue(text[at + 1]));
    at += 2;
  }
  line.dataCount = uint8_t(count);
  return true;
}

}  // namespace

ScriptLine ParseCandumpLine(std::string_view raw) {
  ScriptLine line;
  std::string_view text = TrimScriptSpace(raw);
  if (text.empty()) return line;
  line.kind = ScriptLineKind::NoFrame;
  int64_t timeUs = 0;
  if (!ReadTime(text, timeUs)) return line;
  line.timeUs = timeUs;
  text = TrimScriptSpace(text);
  const size_t blank = text.find_first_of(" \t");
  if (blank == std::string_view::npos) return line;  // no interface, no frame
  text = TrimScriptSpace(text.substr(blank));
  const size_t hash = text.find('#');
  if (hash == std::string_view::npos || hash == 0 || hash > 8) return line;
  uint32_t id = 0;
  for (size_t i = 0; i < hash; ++i) {
    if (HexDigitValue(text[i]) < 0) return line;
    id = id << 4 | uint32_t(HexDigitValue(text[i]));
  }
  const bool extended = hash > kStandardIdDigits;
  if ((extended && (id & kErrorFrameFlag)) || (extended && id > kMaxExtendedId) || (!extended && id > 0x7FF))
    return line;
  line.identifier = id;
  line.format = extended ? kExtendedFormat : kStandardFormat;
  std::string_view payload = text.substr(hash + 1);
  int capacity = kClassicFrameData;
  if (!payload.empty() && payload.front() == '#') {
    if (payload.size() < 2 || HexDigitValue(payload[1]) < 0) return line;
    payload.remove_prefix(2);  // the flags digit: bit-rate switch and error state belong to the adapter
    capacity = kMaxFrameData;
  } else if (!payload.empty() && (payload.front() == 'R' || payload.front() == 'r')) {
    return line;  // a remote frame, which the tool does not send
  }
  if (!ReadBytes(payload, line, capacity)) return line;
  line.kind = ScriptLineKind::Frame;
  return line;
}

std::string FormatCandumpLine(int64_t timeUs, std::string_view interfaceName, const CanFrame& frame) {
  char head[64];
  const int64_t t = timeUs < 0 ? 0 : timeUs;
  std::snprintf(head, sizeof head, "(%010lld.%06lld) ", static_cast<long long>(t / 1'000'000),
                static_cast<long long>(t % 1'000'000));
  std::string out = head;
  out += interfaceName;
  char id[16];
  if (frame.format == kExtendedFormat)
    std::snprintf(id, sizeof id, " %08X#", frame.Identifier() & kMaxExtendedId);
  else
    std::snprintf(id, sizeof id, " %03X#", frame.Identifier() & 0x7FF);
  out += id;
  const int length = std::min<int>(frame.length, kMaxFrameData);
  if (length > kClassicFrameData) out += "#1";
  char byte[4];
  for (int i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof byte, "%02X", frame.data[i]);
    out += byte;
  }
  return out;
}

}  // namespace vornix
