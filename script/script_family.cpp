#include "script/script_family.h"

#include "script/candump_script.h"
#include "script/text_script.h"
#include "script/trace_script.h"

namespace vornix {

ScriptFamily ChooseScriptFamily(std::string_view path, std::string_view firstNonEmptyLine) {
  if (path.find(".trc") != std::string_view::npos) return ScriptFamily::Trace;
  if (ParseCandumpLine(firstNonEmptyLine).timeUs) return ScriptFamily::Candump;
  return ScriptFamily::Text;
}

const char* ScriptFamilyName(ScriptFamily family) {
  switch (family) {
    case ScriptFamily::Trace:
      return "trace";
    case ScriptFamily::Candump:
      return "candump";
    case ScriptFamily::Text:
      break;
  }
  return "text";
}

ScriptLine ParseScriptLine(ScriptFamily family, std::string_view line, int servoId) {
  switch (family) {
    case ScriptFamily::Trace:
      return ParseTraceLine(line);
    case ScriptFamily::Candump:
      return ParseCandumpLine(line);
    case ScriptFamily::Text:
      break;
  }
  return ParseTextLine(line, servoId);
}

}  // namespace vornix
