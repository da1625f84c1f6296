#pragma once
// candump log files of can-utils ("candump -l"): one frame a line,
// "(seconds.micros) iface ID#DATA", "ID##FDATA" for CAN FD (F the flags digit).

#include <string>
#include <string_view>

#include "script/script_line.h"
#include "transport/frame.h"

namespace vornix {

// Reads one line. Remote frames and error frames yield no frame.
ScriptLine ParseCandumpLine(std::string_view line);

// Writes the line candump -l writes for `frame` at `timeUs`; frames of more
// than 8 bytes in the CAN FD form (with the bit-rate-switch flag).
std::string FormatCandumpLine(int64_t timeUs, std::string_view interfaceName, const CanFrame& frame);

}  // namespace vornix
