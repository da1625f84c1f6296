#include "session/script_run_sequence.h"

namespace vornix {

ScriptStart ScriptRunSequence::Start(const ScriptStartRequest& request, OpEvents& events,
                                     ScriptReplay::EndHandler onEnd) {
  const ScriptStart start = replay_.Start(request, events, std::move(onEnd), session_.BeginSenderRun());
  nextUs_ = session_.Clock().NowUs() + int64_t(op_policy::kScriptPauseMs) * 1000;
  return start;
}

ScriptStart RunScript(ScriptRunSequence& run, const ScriptStartRequest& request, OpEvents& events,
                      const CancelToken& cancel, const std::function<void()>& everyPoll) {
  const ScriptStart start = run.Start(request, events);
  if (start != ScriptStart::Started) return start;
  RunToEnd(run, run.Clock(), &cancel, op_policy::kScriptPauseMs, everyPoll);
  run.Replay().Stop();
  run.Replay().Join();
  if (everyPoll) everyPoll();
  return start;
}

}  // namespace vornix
