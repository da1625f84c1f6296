#pragma once
// Trace scripts: PCAN trace files, read with one of two fixed column layouts.

#include <string_view>

#include "script/script_line.h"

namespace vornix {

// The column layouts a trace line is read with.
enum class TraceLayout {
  A,  // "%d)" number, offset, bus, type, identifier, "-", length code, 10 data bytes (file version 1.3)
  B,  // number, offset, type, identifier, a word, length code, 9 data bytes (file version 2.0)
};

inline constexpr int kTraceDataColumn = 6;  // fields read beyond this are data bytes
inline constexpr int kMaxTraceFrameData = 8;
inline constexpr uint32_t kTraceIdentifierLimit = 256;  // frames only below it

// The one place that decides which layout reads a (trimmed) line.
TraceLayout TraceLayoutFor(std::string_view trimmedLine);

// Reads one line (terminator already removed).
ScriptLine ParseTraceLine(std::string_view line);

}  // namespace vornix
