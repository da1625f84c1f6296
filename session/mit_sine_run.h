#pragma once
// The MIT sine test as a run of the session. It holds the session's one
// sequence slot for its servo from its start to its end, so nothing else
// that works on the bus starts beside it, and its worker thread sends the
// steps and the ramp with their timing. The session's cancel ("全部停止",
// release, a lost link) ends it at once, without the ramp, and only once its
// thread has sent its last frame does the cancel return. The front end reads
// its inputs, starts and stops the run, and shows what it sent.

#include <atomic>
#include <functional>
#include <thread>

#include "ops/mit_sine.h"
#include "session/servo_session.h"

namespace vornix {

enum class MitSineStart {
  Started,
  AlreadyRunning,  // a run goes on: nothing changes
  Busy,            // another sequence of the session runs
  Refused,         // settings CheckMitSine refuses
  ThreadFailed,
};

class MitSineRun {
 public:
  explicit MitSineRun(ServoSession& session) : session_(session) {}
  ~MitSineRun() { Stop(); }
  MitSineRun(const MitSineRun&) = delete;
  MitSineRun& operator=(const MitSineRun&) = delete;

  // Written by the front end at any time, read by the run at every step.
  MitSineOptions& Options() { return options_; }

  // The settings are copied. `observer` is told of every frame sent and
  // `ended` once after the last, both on the run's thread, one step above
  // normal priority where the system allows it.
  MitSineStart Start(const MitSineSettings& settings, MitSineObserver observer, std::function<void()> ended = {});
  // Whether the run's thread still sends.
  bool Running() const { return running_.load(); }
  // On the session's thread, once the run has ended by itself (`ended`):
  // its thread is collected and the session's slot given back.
  void Finish();
  // Cancels the run through the session, waits for its thread and gives the slot back.
  void Stop();
  // The last run's counts, once it has been finished or stopped.
  const MitSineResult& Result() const { return result_; }

 private:
  void End();

  ServoSession& session_;
  MitSineOptions options_;
  std::atomic<bool> running_{false};
  bool holdsSlot_ = false;
  std::thread thread_;
  MitSineResult result_;
};

}  // namespace vornix
