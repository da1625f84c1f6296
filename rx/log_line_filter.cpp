#include "rx/log_line_filter.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "rx/log_line_reader.h"
#include "script/line_scan.h"

namespace vornix {

bool LogLineFilter::Matches(std::string_view line) const {
  if (!Active()) return true;
  LogLineHead head;
  if (!ReadLogLineHead(line, head)) return false;
  if (identifier && head.identifier != *identifier) return false;
  return !direction || head.direction == *direction;
}

std::optional<uint32_t> ReadTypedNumber(std::string_view text, int base) {
  text = TrimScriptSpace(text);
  if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool LineContains(std::string_view line, std::string_view text) {
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(line.begin(), line.end(), text.begin(), text.end(), same) != line.end();
}

}  // namespace vornix
