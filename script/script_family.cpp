#include "script/script_family.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "script/candump_script.h"
#include "script/text_script.h"
#include "script/trace_script.h"

namespace vornix {

ScriptFamily ChooseScriptFamily(std::string_view path, std::string_view firstNonEmptyLine) {
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (lower.find(".trc") != std::string::npos) return ScriptFamily::Trace;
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
