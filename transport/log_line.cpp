#include "transport/log_line.h"

#include <algorithm>
#include <charconv>

namespace vornix {
namespace {

constexpr char kHex[] = "0123456789abcdef";

char* PutHexByte(char* p, uint8_t b) {
  *p++ = kHex[b >> 4];
  *p++ = kHex[b & 15];
  return p;
}

// Milliseconds with three decimals, digit for digit what "%.3f" prints of
// them, in integers: every frame's line passes here.
char* PutMilliseconds(char* p, int64_t us) {
  if (us < 0) *p++ = '-';
  const uint64_t magnitude = us < 0 ? 0 - uint64_t(us) : uint64_t(us);
  p = std::to_chars(p, p + 20, magnitude / 1000).ptr;
  const unsigned fraction = unsigned(magnitude % 1000);
  *p++ = '.';
  *p++ = char('0' + fraction / 100);
  *p++ = char('0' + fraction / 10 % 10);
  *p++ = char('0' + fraction % 10);
  return p;
}

}  // namespace

size_t FormatLogLine(char* out, int64_t elapsedUs, LogDirection direction, const CanFrame& frame) {
  char* p = PutMilliseconds(out, elapsedUs);
  *p++ = ' ';
  *p++ = '<';
  *p++ = direction == LogDirection::Sent ? 'S' : 'R';
  *p++ = '>';
  *p++ = ' ';
  const int idBytes = frame.format == kExtendedFormat ? 4 : 2;
  for (int i = idBytes - 1; i >= 0; --i) {
    p = PutHexByte(p, frame.id[i]);
    *p++ = i == 0 ? ':' : ' ';
  }
  const int length = std::min<int>(frame.length, kMaxFrameData);
  for (int i = 0; i < length; ++i) {
    p = PutHexByte(p, frame.data[i]);
    *p++ = ' ';
  }
  *p++ = '\r';
  *p++ = '\n';
  *p = '\0';
  return size_t(p - out);
}

}  // namespace vornix
