#pragma once
// The cancel of one running sequence or run: every wait and every step of it
// looks here, and once it is set only stopping frames go out. A thread that
// waits on it is woken by the cancel, so a long wait ends at once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vornix {

class CancelToken {
 public:
  void Cancel() {
    {
      std::lock_guard guard(lock_);
      cancelled_.store(true);
    }
    woken_.notify_all();
  }
  bool Cancelled() const { return cancelled_.load(); }
  // Makes the token usable for the next run; only while nothing waits on it.
  void Reset() { cancelled_.store(false); }
  // Sleeps until `deadline`; false, at once, when cancelled before or meanwhile.
  bool SleepUntil(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(lock_);
    return !woken_.wait_until(lock, deadline, [this] { return cancelled_.load(); });
  }

 private:
  std::atomic<bool> cancelled_{false};
  mutable std::mutex lock_;
  mutable std::condition_variable woken_;
};

}  // namespace vornix
