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

bool ReadLogLine(std::string_view line, LoggedFrame& out) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  double ms = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), ms);
  if (error != std::errc() || !std::isfinite(ms)) return false;
  std::string_view rest = line.substr(size_t(end - line.data()));
  if (rest.size() < 5 || rest[0] != ' ' || rest[1] != '<' || rest[3] != '>' || rest[4] != ' ') return false;
  if (rest[2] != 'S' && rest[2] != 'R') return false;
  out.direction = rest[2] == 'S' ? LogDirection::Sent : LogDirection::Received;
  out.timeUs = std::llround(ms * 1000.0);
  rest.remove_prefix(5);

  // Identifier bytes, high first: "hh hh:" or "hh hh hh hh:".
  int idBytes = 0;
  uint32_t identifier = 0;
  for (size_t at = 0;; at += 3) {
    const int b = HexByteAt(rest, at);
    if (b < 0 || at + 2 >= rest.size() || idBytes == 4) return false;
    identifier = identifier << 8 | uint32_t(b);
    ++idBytes;
    if (rest[at + 2] == ':') {
      rest.remove_prefix(at + 3);
      break;
    }
    if (rest[at + 2] != ' ') return false;
  }
  if (idBytes != 2 && idBytes != 4) return false;
  CanFrame& frame = out.frame;
  frame.format = idBytes == 4 ? kExtendedFormat : kStandardFormat;
  for (int i = 0; i < 4; ++i) frame.id[i] = uint8_t(identifier >> (8 * i));

  // Data bytes, each followed by a blank.
  frame.length = 0;
  for (size_t at = 0; at < rest.size(); at += 3) {
    const int b = HexByteAt(rest, at);
    if (b < 0 || frame.length == kMaxFrameData || at + 2 >= rest.size() || rest[at + 2] != ' ') return false;
    frame.data[frame.length++] = uint8_t(b);
  }
  return true;
}

}  // namespace vornix
