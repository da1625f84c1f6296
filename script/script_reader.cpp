/*
 * Sends each script line to the parser of its family, counts a whole file's results and words the
 * reason when a line gives no frame.
 */
#include "script/script_reader.h"

#include <string>

#include "script/script_file.h"
#include "script/trace_script.h"

namespace vornix {

ScriptLine ScriptReader::Read(std::string_view line, int servoId) {
  if (family_ != ScriptFamily::Trace) return ParseScriptLine(family_, line, servoId);
  // The header line still goes on to a parser, which returns it as a comment; the lines after it
  // are read with the format it set.
  if (!line.empty() && line.front() == ';') ReadTraceHeader(line, trace_);
  if (trace_.version == TraceVersion::None) return ParseUnversionedTraceLine(line);
  return ParseVersionedTraceLine(line, trace_);
}

ScriptTally TallyScript(ScriptFile& file, ScriptFamily family, int servoId) {
  ScriptTally tally;
  ScriptReader reader(family);
  std::string text;
  file.Rewind();
  while (file.ReadLine(text)) tally.Add(reader.Read(text, servoId));
  file.Rewind();
  return tally;
}

const char* NoFrameReason(const ScriptLine& line, ScriptFamily family) {
  if (!line.Unreadable()) return nullptr;
  if (line.noFrameReason) return line.noFrameReason;
  if (family == ScriptFamily::Candump) return "not a data frame line (or a remote or error frame)";
  return "unreadable";
}

}  // namespace vornix
