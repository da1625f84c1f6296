#pragma once
// Replaying a command script against the bus: Start checks the request and
// opens the file, a worker thread sends one frame per line with the script's
// timing, and the run's cancel ends it at once (every wait of the worker is
// cut short, and nothing is sent after it). The session runs it as one of
// its sequences, for the window and for the command line.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ops/op_context.h"
#include "ops/script_run_state.h"
#include "ops/script_worker.h"
#include "transport/cancel_token.h"

namespace vornix {

class TelemetryPublisher;
class ScriptFile;

struct ScriptStartRequest {
  int servoId = 0;  // the default identifier of text lines; 0 is refused
  std::string path;
  int intervalMs = 10;  // 1..1000, read by the caller's validation
  // Runs on the caller's thread just before the worker starts (the window
  // empties its log view there, so no line of the new run is lost).
  std::function<void()> beforeLaunch;
};

enum class ScriptStart {
  Started,
  BadServoId,      // "设备号错误！"
  NoPath,          // "请先选择执行文件！"
  AlreadyRunning,  // a run is active: nothing happens
  OpenFailed,      // "选择的文件不存在%d\n" with the errno value
  EmptyFile,       // the counter text says "执行文文件为空！！"
  NoFrame,         // no line gives a frame: the counter text and a message say so
  ThreadFailed,    // "线程创建失败！"
};

class ScriptReplay {
 public:
  // Called on the worker thread when a run has ended, its summary in the
  // counter text; `natural` when it reached the end of its file with
  // its cancel not set, and the front end performs its Stop (on its own
  // thread). `run` tells which run ended, so a late call cannot stop a newer run.
  using EndHandler = std::function<void(uint64_t run, bool natural)>;

  ScriptReplay(FrameBus& bus, ScriptRunState& state, const TelemetryPublisher* telemetry = nullptr);
  ~ScriptReplay();  // stops and joins the worker
  ScriptReplay(const ScriptReplay&) = delete;
  ScriptReplay& operator=(const ScriptReplay&) = delete;

  // The start checks in their order, with their messages through `events`
  // (the status "开始执行文件！" after the servo check). A previous worker that
  // has been told to stop is waited for first, so two never share a file.
  // `cancel` is the run's (a fresh one when none is given).
  ScriptStart Start(const ScriptStartRequest& request, OpEvents& events, EndHandler onEnd = {},
                    std::shared_ptr<CancelToken> cancel = {});
  // Cancels the run, which wakes the worker from any wait, and clears
  // `running`; does not wait for the worker.
  void Stop();
  // Waits until the worker is gone.
  void Join();
  bool WorkerAlive() const;
  uint64_t CurrentRun() const { return run_; }
  uint64_t FramesSent() const { return framesSent_.load(); }
  // Frames of the last run that did not go out, and why the link refused the
  // last of them (empty when the adapter refused them).
  uint64_t FramesNotSent() const { return framesNotSent_.load(); }
  std::string NotCarriedReason() const { return state_.NotCarriedReason(); }

  ScriptRunState& State() { return state_; }

 private:
  void Work(std::unique_ptr<ScriptFile> file, ScriptFamily family, uint64_t run, EndHandler onEnd,
            std::shared_ptr<const CancelToken> cancel);

  FrameBus& bus_;
  ScriptRunState& state_;
  const TelemetryPublisher* telemetry_;
  std::thread worker_;
  std::atomic<bool> workerAlive_{false};
  std::atomic<uint64_t> framesSent_{0};
  std::atomic<uint64_t> framesNotSent_{0};
  uint64_t run_ = 0;
  std::shared_ptr<CancelToken> cancel_;  // the run's; the worker holds it too
};

}  // namespace vornix
