#pragma once
// Saving the log view as a script the replay reads back: the tool's own log
// lines (sent lines only by default, since a replayed "<R>" line would send a
// servo's reply back to it as a command), or candump -l lines.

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
// end; nothing when the line is left out or is not a frame's line.
std::optional<std::string> ExportLogLine(std::string_view line, LogExport format);

}  // namespace vornix
