#pragma once
// The cancel of one running sequence: every wait and every step of it looks
// here, and once it is set only stopping frames go out.

#include <atomic>

namespace vornix {

class CancelToken {
 public:
  void Cancel() { cancelled_.store(true); }
  bool Cancelled() const { return cancelled_.load(); }
  // For the operations' waits, which end early when it is set.
  const std::atomic<bool>& Flag() const { return cancelled_; }

 private:
  std::atomic<bool> cancelled_{false};
};

}  // namespace vornix
