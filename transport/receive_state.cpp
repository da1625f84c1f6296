#include "transport/receive_state.h"

#include <algorithm>
#include <cstring>

#include "transport/timer_slack.h"

namespace vornix {

void ReceiveState::Store(const CanFrame& frame) {
  const uint8_t length = std::min<uint8_t>(frame.length, kMaxFrameData);
  bool wanted = false;
  {
    std::lock_guard lock(ringLock_);
    rxSeen_ = 1;
    last_.id = frame.id;
    last_.data = frame.data;
    last_.format = frame.format;
    last_.length = length;

    FrameRecord& slot = slots_[writeIndex_];
    slot.format = frame.format;
    slot.length = length;
    std::memcpy(slot.id.data(), frame.id.data(), frame.format == kExtendedFormat ? 4 : 2);
    std::memcpy(slot.data.data(), frame.data.data(), length);

    const uint32_t next = Next(writeIndex_);
    if (next == readIndex_) {
      readIndex_ = Next(readIndex_);
      ++dropped_;
    }
    writeIndex_ = next;
    wanted = waiters_ != nullptr && FindWaitersFor(slot);
  }
  // Outside the lock, so the woken reader does not at once wait for it.
  if (wanted) stored_.notify_all();
}

bool ReceiveState::FindWaitersFor(const FrameRecord& stored) {
  bool any = false;
  for (Waiter* w = waiters_; w != nullptr; w = w->next) {
    if (w->found || (w->wanted && !w->wanted(stored))) continue;
    w->found = true;
    any = true;
  }
  return any;
}

void ReceiveState::DiscardUnread() {
  std::lock_guard lock(ringLock_);
  readIndex_ = writeIndex_;
}

bool ReceiveState::TakeOldest(FrameRecord& out) {
  std::lock_guard lock(ringLock_);
  if (readIndex_ == writeIndex_) return false;
  out = slots_[readIndex_];
  readIndex_ = Next(readIndex_);
  return true;
}

int ReceiveState::PeekUnread(std::span<FrameRecord> out, bool (*wanted)(const FrameRecord&), int oldest) const {
  std::lock_guard lock(ringLock_);
  size_t count = 0;
  for (uint32_t i = readIndex_; i != writeIndex_ && count < out.size() && oldest > 0; i = Next(i), --oldest)
    if (wanted == nullptr || wanted(slots_[i])) out[count++] = slots_[i];
  return int(count);
}

int ReceiveState::UnreadCount() const {
  std::lock_guard lock(ringLock_);
  return int((writeIndex_ + kRxRingSlots - readIndex_) % kRxRingSlots);
}

bool ReceiveState::HoldsUnread(const FrameWanted& wanted) const {
  std::lock_guard lock(ringLock_);
  return HasUnread(wanted);
}

bool ReceiveState::HasUnread(const FrameWanted& wanted) const {
  if (!wanted) return readIndex_ != writeIndex_;
  for (uint32_t i = readIndex_; i != writeIndex_; i = Next(i))
    if (wanted(slots_[i])) return true;
  return false;
}

bool ReceiveState::WaitForUnread(std::chrono::microseconds timeout, const FrameWanted& wanted) const {
  UseBusTimerSlack();
  std::unique_lock lock(ringLock_);
  if (HasUnread(wanted)) return true;
  Waiter self{wanted};
  self.next = waiters_;
  waiters_ = &self;
  stored_.wait_for(lock, timeout, [&self] { return self.found || self.woken; });
  for (Waiter** w = &waiters_; *w != nullptr; w = &(*w)->next) {
    if (*w == &self) {
      *w = self.next;
      break;
    }
  }
  return self.found;
}

void ReceiveState::WakeWaiters() {
  {
    std::lock_guard lock(ringLock_);
    for (Waiter* w = waiters_; w != nullptr; w = w->next) w->woken = true;
  }
  stored_.notify_all();
}

LastRxFrame ReceiveState::CopyLast() const {
  std::lock_guard lock(ringLock_);
  return last_;
}

uint32_t ReceiveState::RxSeen() const {
  std::lock_guard lock(ringLock_);
  return rxSeen_;
}

void ReceiveState::SetRxSeen(uint32_t value) {
  std::lock_guard lock(ringLock_);
  rxSeen_ = value;
}

uint64_t ReceiveState::DroppedCount() const {
  std::lock_guard lock(ringLock_);
  return dropped_;
}

}  // namespace vornix
