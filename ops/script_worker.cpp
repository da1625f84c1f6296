#include "ops/script_worker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "ops/carried_send.h"
#include "ops/op_texts.h"
#include "script/recorded_pacing.h"
#include "script/script_file.h"
#include "script/script_reader.h"
#include "script/text_script.h"
#include "servo/commands.h"
#include "telemetry/telemetry_publisher.h"
#include "transport/timer_slack.h"

namespace vornix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// Records go out for text lines with identifiers below 256, and for trace
// lines up to and including 256.
constexpr uint32_t kTextTelemetryIdMax = 255;
constexpr uint32_t kTraceTelemetryIdMax = 256;
constexpr uint8_t kMotionCommand = 0xA1;
constexpr uint8_t kActionCommand = 0xAA;

class Waits {
 public:
  explicit Waits(const ScriptWorkerContext& context) : c_(context) {}

  bool Running() const { return !c_.cancel.Cancelled(); }

  // Sleeps until `deadline`; false as soon as the run is cancelled.
  bool SleepUntil(Clock::time_point deadline) const {
    UseBusTimerSlack();
    return c_.cancel.SleepUntil(deadline);
  }
  // The specified pacing of recorded traces: spins, looking at the cancel.
  bool SpinUntil(Clock::time_point deadline) const {
    while (Clock::now() < deadline)
      if (!Running()) return false;
    return Running();
  }
  // Idles in 10 ms turns while paused; returns how long, so a schedule can
  // move on by as much and not rush to catch up afterwards.
  Clock::duration WhilePaused() const {
    const Clock::time_point start = Clock::now();
    while (c_.state.paused.load() && Running())
      SleepUntil(Clock::now() + std::chrono::milliseconds(op_policy::kScriptPauseMs));
    return Clock::now() - start;
  }

 private:
  const ScriptWorkerContext& c_;
};

enum class Turn { Line, Paused, Restarted, End };

// The housekeeping of one turn of a worker's loop: idles while paused (the
// schedule moves on by as long), goes back to the first line at the end of
// the file when looping, or reads the next line into `text`.
Turn NextTurn(const Waits& waits, ScriptRunState& state, ScriptFile& file, Clock::time_point& runStart,
              std::string& text) {
  if (!waits.Running()) return Turn::End;
  if (state.paused.load()) {
    runStart += waits.WhilePaused();
    return Turn::Paused;
  }
  if (state.lineCounter.load() >= state.totalLines.load()) {
    if (!state.looping.load()) return Turn::End;
    state.lineCounter = 0;
    file.Rewind();
    runStart = Clock::now();
    return Turn::Restarted;
  }
  file.ReadLine(text);
  return Turn::Line;
}

void CountLine(ScriptRunState& state) {
  const uint64_t counter = state.lineCounter.fetch_add(1) + 1;
  char text[96];
  std::snprintf(text, sizeof text, op_texts::kScriptCounter, static_cast<unsigned long long>(state.totalLines.load()),
                static_cast<unsigned long long>(counter + 1));
  state.SetCounterText(text);
}

// The run's summary counts each line with content once, as it is read.
void Tally(ScriptRunState& state, const ScriptLine& line) {
  if (line.Unreadable()) state.unreadableLines.fetch_add(1);
}

// Counts the frame among those sent only when the adapter took it.
void Send(const ScriptWorkerContext& c, const ScriptLine& line) {
  const CanFrame frame = line.Frame();
  const SendOutcome outcome = c.bus.Send(frame);
  if (outcome.Sent()) {
    c.framesSent.fetch_add(1);
    return;
  }
  c.framesNotSent.fetch_add(1);
  if (std::string reason = NotCarriedText(frame, outcome); !reason.empty())
    c.state.SetNotCarriedReason(std::move(reason));
}

// A cmd record for a motion or action command: TP, TV and TI from data bytes
// 1..6, little-endian; for recorded traces TP is signed and identifier 256 counts.
void PublishCommand(const ScriptWorkerContext& c, const ScriptLine& line, bool recorded) {
  const uint32_t idMax = recorded ? kTraceTelemetryIdMax : kTextTelemetryIdMax;
  if (c.telemetry == nullptr || line.format != kStandardFormat || line.identifier > idMax) return;
  if (line.data[0] != kMotionCommand && line.data[0] != kActionCommand) return;
  auto word = [&](int at) { return uint16_t(line.data[at] | line.data[at + 1] << 8); };
  TelemetryValues values;
  values.Add("TP", recorded ? double(int16_t(word(1))) : double(word(1)));
  values.Add("TV", word(3));
  values.Add("TI", word(5));
  c.telemetry->Publish(RecordKind::Cmd, int(line.identifier), values.View());
}

}  // namespace

void RunTextScript(const ScriptWorkerContext& c, ScriptFile& file) {
  ScriptRunState& state = c.state;
  const Waits waits(c);
  // The replay's position in the script's own time: every wait moves it on by
  // what the script asks for, and the worker sleeps until the run's start plus
  // the position, so the sleeps' overshoot never adds up.
  Clock::time_point runStart = Clock::now();
  int64_t scheduleUs = 0;
  bool firstStamp = true;
  double previousStamp = 0;
  std::string text;
  for (Turn turn; (turn = NextTurn(waits, state, file, runStart, text)) != Turn::End;) {
    if (turn == Turn::Restarted) {
      firstStamp = true;
      scheduleUs = 0;
    }
    if (turn != Turn::Line) continue;
    const ScriptLine line = ParseTextLine(text, state.servoId.load());
    Tally(state, line);
    if (line.kind == ScriptLineKind::Empty) {
      state.lineCounter.fetch_add(1);
      continue;
    }
    int64_t delay = 0;
    if (line.timeStamp) {
      const double t = *line.timeStamp;
      if (firstStamp) previousStamp = t;
      firstStamp = false;
      if (t > previousStamp) {
        const double gap = t - previousStamp;
        delay = int64_t(std::min(std::trunc(gap + 0.4), double(INT32_MAX - 1))) + 1;
        previousStamp = t;
        scheduleUs = SaturatedUs(double(scheduleUs) + gap * 1000.0);
      } else {
        delay = 1;
      }
    }
    if (line.kind == ScriptLineKind::Skipped) continue;
    if (delay > 1 && !waits.SleepUntil(runStart + microseconds(scheduleUs))) break;
    if (line.delay) delay = *line.delay;
    if (line.YieldsFrame()) {
      if (!waits.Running()) break;
      Send(c, line);
    }
    CountLine(state);
    if (line.YieldsFrame()) PublishCommand(c, line, false);
    if (delay == 0) delay = state.intervalMs.load();
    if (delay > 1) {
      // What is slept after the frame counts into the stamps, so the next
      // stamped line waits only for what is still to come.
      scheduleUs = SaturatedUs(double(scheduleUs) + double(delay - 1) * 1000.0);
      previousStamp += double(delay - 1);
      if (!waits.SleepUntil(runStart + microseconds(scheduleUs))) break;
    }
  }
}

void RunRecordedScript(const ScriptWorkerContext& c, ScriptFile& file, ScriptFamily family) {
  ScriptRunState& state = c.state;
  const Waits waits(c);
  if (state.sendOnlySimulation.load()) c.bus.SendFrame(SimulationMode(true));
  Clock::time_point runStart = Clock::now();
  RecordedPacing pacing;
  ScriptReader reader(family);
  std::string text;
  for (Turn turn; (turn = NextTurn(waits, state, file, runStart, text)) != Turn::End;) {
    if (turn == Turn::Restarted) {
      pacing.Restart();
      reader.Rewind();
    }
    if (turn != Turn::Line) continue;
    const ScriptLine line = reader.Read(text, 0);
    Tally(state, line);
    if (line.kind == ScriptLineKind::Comment) {
      state.lineCounter.fetch_add(1);
      continue;
    }
    if (line.complete || (family == ScriptFamily::Candump && line.YieldsFrame())) PublishCommand(c, line, true);
    if (const std::optional<int64_t> t = RecordedOffsetUs(line)) {
      const RecordedPacing::Due due = pacing.Next(*t);
      if (due.restart)
        runStart = Clock::now();
      else if (!waits.SpinUntil(runStart + microseconds(due.fromStartUs)))
        break;
    }
    if (line.YieldsFrame()) {
      if (!waits.Running()) break;
      Send(c, line);
    }
    CountLine(state);
  }
  if (state.sendOnlySimulation.load()) c.bus.SendFrame(SimulationMode(false));
}

}  // namespace vornix
