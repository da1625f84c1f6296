#include "transport/link_turn.h"

#include "transport/thread_priority.h"

namespace vornix {
namespace {
// The receive thread's longest link wait is far shorter; beyond this it is busy
// with a flood of frames, and the borrower waits on the ring instead.
constexpr std::chrono::milliseconds kStandAsideDeadline{200};
}  // namespace

void LinkTurn::Open(Pass pass, WakeSignal& wake) {
  std::lock_guard lock(guard_);
  pass_ = std::move(pass);
  wake_ = &wake;
  open_ = true;
  lent_ = false;
  linkLost_ = false;
}

void LinkTurn::Close() {
  std::unique_lock lock(guard_);
  if (wake_ == nullptr) return;
  open_ = false;
  wake_->Raise();
  changed_.notify_all();
  changed_.wait(lock, [this] { return !inPass_; });
}

bool LinkTurn::Lent() const {
  std::lock_guard lock(guard_);
  return lent_;
}

bool LinkTurn::StandAsideWhileLent() {
  std::unique_lock lock(guard_);
  if (!lent_) return open_ && !linkLost_;
  // Raised by Borrow to end the link wait; a Close after this finds open_ false.
  wake_->Clear();
  standingAside_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !lent_ || !open_ || linkLost_; });
  standingAside_ = false;
  return open_ && !linkLost_;
}

bool LinkTurn::Borrow() {
  std::unique_lock lock(guard_);
  if (!open_ || lent_ || linkLost_) return false;
  lent_ = true;
  borrower_ = std::this_thread::get_id();
  wake_->Raise();
  const bool aside = changed_.wait_for(lock, kStandAsideDeadline, [this] { return standingAside_ || !open_; });
  if (aside && open_) {
    lock.unlock();
    UseShortSlice(true);  // it wakes for frames as the receive thread would
    return true;
  }
  lent_ = false;
  borrower_ = {};
  // Left raised, the signal would end every later link wait at once; a Close raised its own.
  if (open_) wake_->Clear();
  changed_.notify_all();
  return false;
}

void LinkTurn::GiveBack() {
  if (HeldByThisThread()) UseShortSlice(false);
  std::lock_guard lock(guard_);
  lent_ = false;
  borrower_ = {};
  changed_.notify_all();
}

bool LinkTurn::HeldByThisThread() const {
  std::lock_guard lock(guard_);
  return lent_ && borrower_ == std::this_thread::get_id();
}

WaitOutcome LinkTurn::ReadFor(std::chrono::microseconds timeout) {
  {
    std::lock_guard lock(guard_);
    if (!open_ || !lent_ || borrower_ != std::this_thread::get_id() || linkLost_) return WaitOutcome::kWoken;
    inPass_ = true;
  }
  const WaitOutcome outcome = pass_(timeout);
  std::lock_guard lock(guard_);
  inPass_ = false;
  if (outcome == WaitOutcome::kLinkLost) linkLost_ = true;
  // Only a Close waits for the pass to end, and the receive thread for a loss:
  // no wake-up for the passes in between.
  if (linkLost_ || !open_) changed_.notify_all();
  return outcome == WaitOutcome::kLinkLost ? WaitOutcome::kWoken : outcome;
}

}  // namespace vornix
