#include "script/line_scan.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace vornix {
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsScriptSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view TrimScriptSpace(std::string_view text) {
  while (!text.empty() && IsScriptSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsScriptSpace(text.back())) text.remove_suffix(1);
  return text;
}

void LineScan::SkipSpace() {
  while (at_ < text_.size() && IsScriptSpace(text_[at_])) ++at_;
}

bool LineScan::AtEnd() {
  SkipSpace();
  return at_ >= text_.size();
}

std::optional<int32_t> LineScan::Decimal() {
  SkipSpace();
  size_t p = at_;
  bool negative = false;
  if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
  const size_t digits = p;
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  for (; p < text_.size() && text_[p] >= '0' && text_[p] <= '9'; ++p)
    if (value < kLimit) value = value * 10 + (text_[p] - '0');
  if (p == digits) return std::nullopt;
  at_ = p;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

std::optional<double> LineScan::Float() {
  SkipSpace();
  size_t p = at_;
  bool negative = false;
  if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
  // Locale-independent: the program's locale must not turn "1059.900" into 1059.
  double value = 0;
  const char* begin = text_.data() + p;
  const auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), value, std::chars_format::general);
  if (end == begin) return std::nullopt;
  // Out of the double range: not a usable number; the callers refuse what is not finite.
  if (error == std::errc::result_out_of_range) value = std::numeric_limits<double>::quiet_NaN();
  at_ = size_t(end - text_.data());
  return negative ? -value : value;
}

std::optional<uint32_t> LineScan::Hex(int width) {
  SkipSpace();
  size_t p = at_;
  const size_t limit = std::min(text_.size(), at_ + size_t(width));
  bool negative = false;
  if (p < limit && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
  // "0x" is a prefix only when a digit follows within the width.
  if (p + 2 < limit && text_[p] == '0' && (text_[p + 1] == 'x' || text_[p + 1] == 'X') && HexDigitValue(text_[p + 2]) >= 0)
    p += 2;
  const size_t digits = p;
  uint32_t value = 0;
  for (; p < limit && HexDigitValue(text_[p]) >= 0; ++p) value = value << 4 | uint32_t(HexDigitValue(text_[p]));
  if (p == digits) return std::nullopt;
  at_ = p;
  return negative ? uint32_t(0u - value) : value;
}

bool LineScan::Word() {
  SkipSpace();
  const size_t start = at_;
  while (at_ < text_.size() && !IsScriptSpace(text_[at_])) ++at_;
  return at_ > start;
}

bool LineScan::Literal(char c) {
  if (at_ >= text_.size() || text_[at_] != c) return false;
  ++at_;
  return true;
}

}  // namespace vornix
