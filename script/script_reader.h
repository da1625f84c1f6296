#pragma once
// Reading a script file line after line with its family's reader: a trace
// file's header lines choose the column layout of the lines that follow.

#include <cstdint>
#include <string_view>

#include "script/script_family.h"
#include "script/trace_versions.h"

namespace vornix {

class ScriptReader {
 public:
  explicit ScriptReader(ScriptFamily family) : family_(family) {}

  // Reads the next line of the file; `servoId` is used by text scripts only.
  ScriptLine Read(std::string_view line, int servoId);
  // Back at the file's first line: its header is read again.
  void Rewind() { trace_ = {}; }
  const TraceFormat& Trace() const { return trace_; }

 private:
  ScriptFamily family_;
  TraceFormat trace_;
};

// Lines that gave a frame and lines with content that gave none; empty lines,
// comments and headers are neither.
struct ScriptTally {
  uint64_t frames = 0;
  uint64_t unreadable = 0;
  void Add(const ScriptLine& line) {
    frames += line.YieldsFrame();
    unreadable += line.Unreadable();
  }
};

class ScriptFile;
// Reads the whole file as a run would (from its start, then back to it).
ScriptTally TallyScript(ScriptFile& file, ScriptFamily family, int servoId);

// Why a line yields no frame, in words (for the dry run); nullptr for a frame,
// an empty line or a comment.
const char* NoFrameReason(const ScriptLine& line, ScriptFamily family);

}  // namespace vornix
