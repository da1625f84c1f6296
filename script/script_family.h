#pragma once
// Which reader a script file is replayed with, chosen once per run.

#include <string_view>

#include "script/script_line.h"

namespace vornix {

enum class ScriptFamily {
  Text,     // the tool's log lines and command lines: "单ID"
  Trace,    // PCAN trace files: "多ID"
  Candump,  // candump -l logs: also every frame with its own identifier
};

// A path containing ".trc" in any case ("*.TRC" too), anywhere, is a trace; otherwise
// a file whose first non-empty line is a candump line is a candump log; any
// other file is a text script.
ScriptFamily ChooseScriptFamily(std::string_view path, std::string_view firstNonEmptyLine);

// "text", "trace" or "candump".
const char* ScriptFamilyName(ScriptFamily family);

// True for the families whose frames carry their own identifiers and are
// paced from their recorded times.
inline bool IsRecordedFamily(ScriptFamily family) { return family != ScriptFamily::Text; }

// Reads one line with the family's reader; `servoId` is used by text scripts only.
ScriptLine ParseScriptLine(ScriptFamily family, std::string_view line, int servoId);

}  // namespace vornix
