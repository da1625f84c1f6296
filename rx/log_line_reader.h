#pragma once
// Reads back a line of the log text as the send path and the receive thread
// wrote it: time stamp, direction, identifier bytes (two for a standard frame,
// four for an extended one) and data bytes. Raw serial text is not a frame.

#include <cstdint>
#include <string_view>

#include "transport/frame.h"
#include "transport/log_line.h"

namespace vornix {

struct LoggedFrame {
  int64_t timeUs = 0;
  LogDirection direction = LogDirection::Received;
  CanFrame frame;
};

// A line's time stamp text, direction and identifier, and the data text after
// the colon: all a filter needs, without reading numbers it does not look at.
struct LogLineHead {
  std::string_view time;
  LogDirection direction = LogDirection::Received;
  uint32_t identifier = 0;
  bool extended = false;  // four identifier bytes
  std::string_view data;
};
bool ReadLogLineHead(std::string_view line, LogLineHead& head);

// One line, with or without its CR LF; false for anything the log's own
// formatter would not have written.
bool ReadLogLine(std::string_view line, LoggedFrame& out);

// Calls `f` with every frame line of a block of log text, in order.
template <typename F>
void ForEachLoggedFrame(std::string_view text, F&& f) {
  LoggedFrame frame;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (ReadLogLine(line, frame)) f(frame);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace vornix
