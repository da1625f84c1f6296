#pragma once
// Saving the log view as a script the replay reads back: the tool's own log
// lines (sent lines only by default, since a replayed "<R>" line would send a
// servo's reply back to it as a command), or candump -l lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornix {

enum class LogExport {
  SentLines,    // "<S>" lines as logged
  AllLines,     // every line as logged
  SentCandump,  // "<S>" lines as candump -l lines
  AllCandump,   // every frame line as candump -l lines
};

inline constexpr char kCandumpInterface[] = "can0";

// The text to write for one log line (without its line end), with a line
// end; nothing when the line is left out or is not a frame's line. A candump
// line's time stamp is `clockStartEpochUs` (the wall-clock time, in
// microseconds since the epoch, at which the log's clock read 0) plus the
// line's own, so it is the epoch time candump writes.
std::optional<std::string> ExportLogLine(std::string_view line, LogExport format, int64_t clockStartEpochUs = 0);

}  // namespace vornix
