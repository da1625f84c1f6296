#include "upgrade/servo_link.h"

#include <algorithm>

#include "transport/timer_slack.h"

namespace vornix {

void ServoLink::Deliver(const FrameRecord& frame) {
  {
    std::lock_guard lock(mutex_);
    if (unread_.size() == size_t(kRxRingMaxUnread)) unread_.pop_front();
    unread_.push_back(frame);
  }
  delivered_.notify_one();
}

void ServoLink::DiscardUnread() {
  // Replies already in the ring are unread too.
  catchUp_();
  std::lock_guard lock(mutex_);
  unread_.clear();
}

bool ServoLink::TakeOldest(FrameRecord& out) {
  std::lock_guard lock(mutex_);
  if (unread_.empty()) return false;
  out = unread_.front();
  unread_.pop_front();
  return true;
}

int ServoLink::PeekUnread(std::span<FrameRecord> out) {
  std::lock_guard lock(mutex_);
  const size_t count = std::min(out.size(), unread_.size());
  std::copy_n(unread_.begin(), count, out.begin());
  return int(count);
}

int ServoLink::UnreadCount() {
  std::lock_guard lock(mutex_);
  return int(unread_.size());
}

bool ServoLink::HasUnread(const FrameWanted& wanted) const {
  if (!wanted) return !unread_.empty();
  return std::any_of(unread_.begin(), unread_.end(), [&](const FrameRecord& f) { return wanted(f); });
}

bool ServoLink::WaitForUnread(std::chrono::microseconds timeout, const FrameWanted& wanted) {
  UseBusTimerSlack();
  std::unique_lock lock(mutex_);
  return delivered_.wait_for(lock, timeout, [&] { return HasUnread(wanted); });
}

}  // namespace vornix
