#include "rx/log_line_reader.h"

#include <charconv>
#include <cmath>

#include "script/line_scan.h"

namespace vornix {
namespace {

// Two hex digits at `at`, or -1.
int HexByteAt(std::string_view text, size_t at) {
  if (at + 1 >= text.size()) return -1;
  const int high = HexDigitValue(text[at]), low = HexDigitValue(text[at + 1]);
  return high < 0 || low < 0 ? -1 : high << 4 | low;
}

}  // namespace

bool ReadLogLineHead(std::string_view line, LogLineHead& head) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string_view::npos) return false;
  head.time = line.substr(0, blank);
  std::string_view rest = line.substr(blank);
  if (rest.size() < 5 || rest[0] != ' ' || rest[1] != '<' || rest[3] != '>' || rest[4] != ' ') return false;
  if (rest[2] != 'S' && rest[2] != 'R') return false;
  head.direction = rest[2] == 'S' ? LogDirection::Sent : LogDirection::Received;
  rest.remove_prefix(5);

  // Identifier bytes, high first: "hh hh:" or "hh hh hh hh:".
  int idBytes = 0;
  head.identifier = 0;
  for (size_t at = 0;; at += 3) {
    const int b = HexByteAt(rest, at);
    if (b < 0 || at + 2 >= rest.size() || idBytes == 4) return false;
    head.identifier = head.identifier << 8 | uint32_t(b);
    ++idBytes;
    if (rest[at + 2] == ':') {
      rest.remove_prefix(at + 3);
      break;
    }
    if (rest[at + 2] != ' ') return false;
  }
  if (idBytes != 2 && idBytes != 4) return false;
  head.extended = idBytes == 4;
  head.data = rest;
  return true;
}

bool ReadLogLine(std::string_view line, LoggedFrame& out) {
  LogLineHead head;
  if (!ReadLogLineHead(line, head)) return false;
  double ms = 0;
  const auto [end, error] = std::from_chars(head.time.data(), head.time.data() + head.time.size(), ms);
  if (error != std::errc() || end != head.time.data() + head.time.size() || !std::isfinite(ms)) return false;
  out.direction = head.direction;
  out.timeUs = std::llround(ms * 1000.0);
  CanFrame& frame = out.frame;
  frame.format = head.extended ? kExtendedFormat : kStandardFormat;
  for (int i = 0; i < 4; ++i) frame.id[i] = uint8_t(head.identifier >> (8 * i));

  // Data bytes, each followed by a blank.
  const std::string_view rest = head.data;
  frame.length = 0;
  for (size_t at = 0; at < rest.size(); at += 3) {
    const int b = HexByteAt(rest, at);
    if (b < 0 || frame.length == kMaxFrameData || at + 2 >= rest.size() || rest[at + 2] != ' ') return false;
    frame.data[frame.length++] = uint8_t(b);
  }
  return true;
}

}  // namespace vornix
