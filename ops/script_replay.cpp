#include "ops/script_replay.h"

#include <cstdio>
#include <system_error>

#include "ops/op_texts.h"
#include "script/script_file.h"
#include "script/script_reader.h"

namespace vornix {

ScriptReplay::ScriptReplay(FrameBus& bus, ScriptRunState& state, const TelemetryPublisher* telemetry)
    : bus_(bus), state_(state), telemetry_(telemetry) {}

ScriptReplay::~ScriptReplay() {
  Stop();
  Join();
}

ScriptStart ScriptReplay::Start(const ScriptStartRequest& request, OpEvents& events, EndHandler onEnd,
                                std::shared_ptr<CancelToken> cancel) {
  if (request.servoId == 0) {
    events.Message(op_texts::kBadTargetId);
    return ScriptStart::BadServoId;
  }
  events.Status(op_texts::kScriptStarting);
  if (request.path.empty()) {
    events.Message(op_texts::kNoScriptChosen);
    return ScriptStart::NoPath;
  }
  if (state_.running.load()) return ScriptStart::AlreadyRunning;
  Join();  // a worker told to stop is gone within a moment: its waits end with Stop
  auto file = std::make_unique<ScriptFile>();
  int cause = 0;
  if (!file->Open(request.path, cause)) {
    char text[96];
    std::snprintf(text, sizeof text, op_texts::kFileMissing, cause);
    events.Message(text);
    return ScriptStart::OpenFailed;
  }
  const ScriptFamily family = ChooseScriptFamily(request.path, file->FirstNonEmptyLine());
  state_.family = family;
  state_.lineCounter = 0;
  state_.totalLines = file->CountLines();
  if (state_.totalLines.load() == 0) {
    state_.SetCounterText(op_texts::kScriptFileEmpty);
    return ScriptStart::EmptyFile;
  }
  if (const ScriptTally tally = TallyScript(*file, family, request.servoId); tally.frames == 0) {
    char text[128];
    std::snprintf(text, sizeof text, op_texts::kScriptNoFrame, static_cast<unsigned long long>(tally.unreadable));
    state_.SetCounterText(text);
    events.Message(text);
    return ScriptStart::NoFrame;
  }
  char counter[96];
  std::snprintf(counter, sizeof counter, op_texts::kScriptCounter,
                static_cast<unsigned long long>(state_.totalLines.load()), 1ull);
  state_.SetCounterText(counter);
  state_.servoId = request.servoId;
  state_.intervalMs = request.intervalMs;
  if (request.beforeLaunch) request.beforeLaunch();
  state_.running = true;
  state_.unreadableLines = 0;
  framesSent_ = 0;
  framesNotSent_ = 0;
  state_.SetNotCarriedReason({});
  cancel_ = cancel ? std::move(cancel) : std::make_shared<CancelToken>();
  const uint64_t run = ++run_;
  try {
    workerAlive_ = true;
    worker_ = std::thread(&ScriptReplay::Work, this, std::move(file), family, run, std::move(onEnd),
                          std::shared_ptr<const CancelToken>(cancel_));
  } catch (const std::system_error&) {
    workerAlive_ = false;
    state_.running = false;
    events.Message(op_texts::kThreadFailed);
    return ScriptStart::ThreadFailed;
  }
  return ScriptStart::Started;
}

void ScriptReplay::Work(std::unique_ptr<ScriptFile> file, ScriptFamily family, uint64_t run, EndHandler onEnd,
                        std::shared_ptr<const CancelToken> cancel) {
  const ScriptWorkerContext context{bus_, state_, telemetry_, *cancel, framesSent_, framesNotSent_};
  if (IsRecordedFamily(family))
    RunRecordedScript(context, *file, family);
  else
    RunTextScript(context, *file);
  file.reset();
  char summary[96];
  std::snprintf(summary, sizeof summary, op_texts::kScriptSummary, static_cast<unsigned long long>(framesSent_.load()),
                static_cast<unsigned long long>(state_.unreadableLines.load()));
  std::string text = state_.CounterText() + summary;
  if (framesNotSent_.load() > 0) {
    std::snprintf(summary, sizeof summary, op_texts::kScriptNotSent,
                  static_cast<unsigned long long>(framesNotSent_.load()));
    text += summary;
    if (const std::string reason = state_.NotCarriedReason(); !reason.empty()) text += "：" + reason;
  }
  state_.SetCounterText(text);
  const bool natural = !cancel->Cancelled();
  workerAlive_ = false;
  if (onEnd) onEnd(run, natural);
}

void ScriptReplay::Stop() {
  if (cancel_) cancel_->Cancel();
  state_.running = false;
}

void ScriptReplay::Join() {
  if (worker_.joinable()) worker_.join();
}

bool ScriptReplay::WorkerAlive() const { return workerAlive_.load(); }

}  // namespace vornix
