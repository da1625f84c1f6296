#pragma once
// A script run as a sequence of the session: the replay's worker sends the
// lines with their timing on its own thread (the recorded traces' pacing
// spins there), and the run's cancel comes from the session, so "全部停止"
// ends it too. Ticks only look whether the worker has ended.

#include <memory>

#include "ops/script_replay.h"
#include "session/sequence.h"
#include "session/servo_session.h"

namespace vornix {

class ScriptRunSequence : public Sequence {
 public:
  ScriptRunSequence(ServoSession& session, ScriptRunState& state, const TelemetryPublisher* telemetry = nullptr)
      : session_(session), replay_(session.Bus(), state, telemetry) {}

  // The replay's start checks and messages; the worker starts with a fresh
  // cancel of the session's.
  ScriptStart Start(const ScriptStartRequest& request, OpEvents& events, ScriptReplay::EndHandler onEnd = {});
  // The ticks only look at the worker: it keeps its own time.
  void Tick(int64_t nowUs) override { nextUs_ = nowUs + int64_t(op_policy::kScriptPauseMs) * 1000; }
  // The worker sends nothing more and ends at once; the trace family's
  // closing simulation-mode frame still goes out.
  void Cancel() override { replay_.Stop(); }
  bool Running() const override { return replay_.WorkerAlive(); }
  int64_t NextTickUs() const override { return nextUs_; }

  ScriptReplay& Replay() { return replay_; }
  const OpClock& Clock() const { return session_.Clock(); }

 private:
  ServoSession& session_;
  ScriptReplay replay_;
  int64_t nextUs_ = 0;
};

// The blocking form, for the command line: starts the run and ticks it to
// its end, calling `everyPoll` every 10 ms and once at the end; `cancel`
// (Ctrl+C) cancels it. The start's result.
ScriptStart RunScript(ScriptRunSequence& run, const ScriptStartRequest& request, OpEvents& events,
                      const CancelToken& cancel, const std::function<void()>& everyPoll = {});

}  // namespace vornix
