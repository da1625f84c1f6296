#pragma once
// Which log lines the log view shows while filtered (an identifier, a
// direction), and the search for a text in a line. Raw serial text is no
// frame and passes only a filter that asks for nothing.

#include <cstdint>
#include <optional>
#include <string_view>

#include "transport/log_line.h"

namespace vornix {

struct LogLineFilter {
  std::optional<uint32_t> identifier;
  std::optional<LogDirection> direction;

  bool Active() const { return identifier.has_value() || direction.has_value(); }
  bool Matches(std::string_view line) const;
};

// A typed number: hex ("105" or "0x105") or decimal, blanks around allowed;
// nothing for empty or unreadable text.
std::optional<uint32_t> ReadTypedNumber(std::string_view text, int base);

// Whether `line` holds `text`, letters compared without case; an empty text is everywhere.
bool LineContains(std::string_view line, std::string_view text);

}  // namespace vornix
