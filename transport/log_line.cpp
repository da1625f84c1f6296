#include "transport/log_line.h"

#include <algorithm>
#include <cstdio>

namespace vornix {
namespace {

constexpr char kHex[] = "0123456789abcdef";

char* PutHexByte(char* p, uint8_t b) {
  *p++ = kHex[b >> 4];
  *p++ = kHex[b & 15];
  return p;
}

}  // namespace

size_t FormatLogLine(char* out, int64_t elapsedUs, LogDirection direction, const CanFrame& frame) {
  int n = std::snprintf(out, 40, "%.3f ", double(elapsedUs) / 1000.0);
  char* p = out + std::clamp(n, 0, 39);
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
