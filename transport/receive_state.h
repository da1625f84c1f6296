#pragma once
// The receive ring, the newest frame and the "seen" flag, all under RingLock.

#include <array>
#include <cstdint>
#include <mutex>

#include "transport/frame.h"

namespace vornix {

inline constexpr int kRxRingSlots = 10;
inline constexpr int kRxRingMaxUnread = kRxRingSlots - 1;

class ReceiveState {
 public:
  // Called by the receive thread for every frame: sets RxSeen, copies the frame
  // into LastRxFrame and the ring; a full ring drops its oldest unread frame.
  void Store(const CanFrame& frame);

  // Reader operations, each one hold of RingLock.
  void DiscardUnread();
  bool TakeOldest(FrameRecord& out);
  // Copies the unread frames, oldest first, without taking them; returns how many.
  int PeekUnread(std::array<FrameRecord, kRxRingMaxUnread>& out) const;
  int UnreadCount() const;

  LastRxFrame CopyLast() const;
  uint32_t RxSeen() const;
  void SetRxSeen(uint32_t value);

 private:
  mutable std::mutex ringLock_;
  std::array<FrameRecord, kRxRingSlots> slots_{};
  uint8_t writeIndex_ = 0;
  uint8_t readIndex_ = 0;
  LastRxFrame last_{};
  uint32_t rxSeen_ = 0;
};

}  // namespace vornix
