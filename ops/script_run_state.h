#pragma once
// The state of the one script run of a process, shared by its front end (the
// user-interface thread) and the worker: flags as atomics, the counter text
// and the reason of the last frame the link could not carry under their lock.
// The worker is stopped through its run's cancel, not through these flags.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "ops/op_texts.h"
#include "script/script_family.h"

namespace vornix {

struct ScriptRunState {
  std::atomic<bool> running{false};  // a run is active, as the front end shows it
  std::atomic<bool> paused{false};   // survives Stop and a new run
  std::atomic<bool> looping{false};  // read at each end of the file
  std::atomic<ScriptFamily> family{ScriptFamily::Text};
  std::atomic<bool> sendOnlySimulation{true};  // "仅下发仿真"; false is "全仿真"
  std::atomic<uint64_t> totalLines{0};
  std::atomic<uint64_t> lineCounter{0};
  // Lines with content that gave no frame, over the whole run (the summary).
  std::atomic<uint64_t> unreadableLines{0};
  // What the window reads while a run goes, written by the front end at the
  // start: the selected servo (the default identifier) and the interval.
  std::atomic<int> servoId{0};
  std::atomic<int> intervalMs{10};

  std::string CounterText() const {
    std::lock_guard lock(counterLock_);
    return counterText_;
  }
  void SetCounterText(std::string text) {
    std::lock_guard lock(counterLock_);
    counterText_ = std::move(text);
  }
  // Why the link did not carry the run's last such frame; empty when it
  // carried every one (a frame the adapter refused has no reason here).
  std::string NotCarriedReason() const {
    std::lock_guard lock(counterLock_);
    return notCarriedReason_;
  }
  void SetNotCarriedReason(std::string reason) {
    std::lock_guard lock(counterLock_);
    notCarriedReason_ = std::move(reason);
  }

 private:
  mutable std::mutex counterLock_;
  std::string counterText_ = op_texts::kScriptCounterStart;
  std::string notCarriedReason_;
};

}  // namespace vornix
