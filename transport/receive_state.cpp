#include "transport/receive_state.h"

#include <algorithm>
#include <cstring>

namespace vornix {

void ReceiveState::Store(const CanFrame& frame) {
  const uint8_t length = std::min<uint8_t>(frame.length, kMaxFrameData);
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

  const uint8_t next = uint8_t((writeIndex_ + 1) % kRxRingSlots);
  if (next == readIndex_) readIndex_ = uint8_t((readIndex_ + 1) % kRxRingSlots);
  writeIndex_ = next;
}

void ReceiveState::DiscardUnread() {
  std::lock_guard lock(ringLock_);
  readIndex_ = writeIndex_;
}

bool ReceiveState::TakeOldest(FrameRecord& out) {
  std::lock_guard lock(ringLock_);
  if (readIndex_ == writeIndex_) return false;
  out = slots_[readIndex_];
  readIndex_ = uint8_t((readIndex_ + 1) % kRxRingSlots);
  return true;
}

int ReceiveState::PeekUnread(std::array<FrameRecord, kRxRingMaxUnread>& out) const {
  std::lock_guard lock(ringLock_);
  int count = 0;
  for (uint8_t i = readIndex_; i != writeIndex_; i = uint8_t((i + 1) % kRxRingSlots)) out[count++] = slots_[i];
  return count;
}

int ReceiveState::UnreadCount() const {
  std::lock_guard lock(ringLock_);
  return (writeIndex_ + kRxRingSlots - readIndex_) % kRxRingSlots;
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

}  // namespace vornix
