#pragma once
// What one line of a command script yields: at most one frame, and the timing
// fields that drive the replay's waits.

#include <array>
#include <cstdint>
#include <optional>

#include "transport/frame.h"

namespace vornix {

enum class ScriptLineKind {
  Empty,    // nothing on the line: counted, no wait
  Comment,  // a trace comment (";" first): counted
  Skipped,  // a log line the replay leaves out: not counted, no wait
  NoFrame,  // read, counted and timed, but nothing to send
  Frame,    // a frame to send
};

struct ScriptLine {
  ScriptLineKind kind = ScriptLineKind::Empty;
  bool logLine = false;  // text scripts: a line of the tool's own log
  // The frame identifier; high byte x 256 + low byte for the script families
  // that carry two identifier bytes.
  uint32_t identifier = 0;
  uint8_t format = kStandardFormat;
  std::array<uint8_t, kMaxFrameData> data{};
  uint8_t dataCount = 0;            // bytes to send
  std::optional<double> timeStamp;  // milliseconds: log lines, trace lines
  std::optional<int64_t> timeUs;    // microseconds: candump lines
  std::optional<int32_t> delay;     // milliseconds: text scripts
  int fieldsRead = 0;               // trace lines: columns matched
  bool complete = false;            // trace lines: at least one data byte read
  // Why a line with content yields no frame, when its reader says so (a
  // static text, for the dry run); nullptr otherwise.
  const char* noFrameReason = nullptr;

  uint8_t HighByte() const { return uint8_t(identifier >> 8); }
  uint8_t LowByte() const { return uint8_t(identifier); }
  bool YieldsFrame() const { return kind == ScriptLineKind::Frame; }
  // A line with content that gives no frame (empty lines, comments and
  // headers are not): what a run's summary reports as unreadable.
  bool Unreadable() const { return kind == ScriptLineKind::NoFrame || kind == ScriptLineKind::Skipped; }
  CanFrame Frame() const {
    CanFrame frame = CanFrame::Make(identifier, format, {});
    frame.length = dataCount;
    frame.data = data;
    return frame;
  }
};

}  // namespace vornix
