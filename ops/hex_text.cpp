#include "ops/hex_text.h"

#include "script/line_scan.h"

#include <algorithm>
#include <limits>

namespace vornix {
namespace {

size_t SkipSpace(std::string_view text, size_t at) {
  while (at < text.size() && IsScriptSpace(text[at])) ++at;
  return at;
}

}  // namespace


HexBytes ParseHexBytes(std::string_view text, size_t maxBytes) {
  HexBytes result;
  size_t at = 0;
  while (result.bytes.size() < maxBytes) {
    size_t p = SkipSpace(text, at);
    int value = 0, digits = 0;
    for (; digits < 2 && p < text.size() && HexDigitValue(text[p]) >= 0; ++digits, ++p)
      value = value * 16 + HexDigitValue(text[p]);
    if (digits == 0) break;
    result.bytes.push_back(uint8_t(value));
    at = p;
  }
  result.consumed = at;
  return result;
}

uint32_t ParseHexIdentifier(std::string_view text) {
  size_t p = SkipSpace(text, 0);
  if (const std::string_view prefix = text.substr(p, 2); prefix == "0x" || prefix == "0X") {
    // "0x" counts as a prefix only when a digit follows; "0xg" is the number 0.
    if (p + 2 < text.size() && HexDigitValue(text[p + 2]) >= 0) p += 2;
  }
  uint64_t value = 0;
  for (; p < text.size() && HexDigitValue(text[p]) >= 0; ++p) {
    value = value * 16 + uint64_t(HexDigitValue(text[p]));
    if (value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  }
  return uint32_t(value);
}

int ParseLeadingInteger(std::string_view text) {
  size_t p = SkipSpace(text, 0);
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t(std::numeric_limits<int>::max()) + 1;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
    value = std::min(value * 10 + (text[p] - '0'), kLimit);
  if (negative) return int(std::max(-value, int64_t(std::numeric_limits<int>::min())));
  return int(std::min(value, int64_t(std::numeric_limits<int>::max())));
}

}  // namespace vornix
