#pragma once
// The receive ring, the newest frame and the "seen" flag, all under RingLock.
// The ring has a fixed room for a burst of a few thousand frames: it never
// allocates and never makes the receive thread wait; when readers fall behind
// the oldest unread frame goes, and the frames lost that way are counted.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "transport/frame.h"

namespace vornix {

inline constexpr int kRxRingSlots = 4096;
inline constexpr int kRxRingMaxUnread = kRxRingSlots - 1;

// The unread frame a reader waits for; an empty one takes any frame.
using FrameWanted = std::function<bool(const FrameRecord&)>;

class ReceiveState {
 public:
  // Called by the receive thread for every frame: sets RxSeen, copies the frame
  // into LastRxFrame and the ring; a full ring drops its oldest unread frame.
  void Store(const CanFrame& frame);

  // Reader operations, each one hold of RingLock.
  void DiscardUnread();
  bool TakeOldest(FrameRecord& out);
  // Copies unread frames, oldest first, that `wanted` accepts (every one when
  // null) into `out`, as many as it has room for, without taking them; returns how many.
  // Only the `oldest` unread frames are looked at (every one by default).
  int PeekUnread(std::span<FrameRecord> out, bool (*wanted)(const FrameRecord&) = nullptr,
                 int oldest = kRxRingSlots) const;
  int UnreadCount() const;
  // Whether an unread frame that `wanted` accepts (any, when empty) is there.
  bool HoldsUnread(const FrameWanted& wanted) const;
  // Waits up to `timeout` for an unread frame that `wanted` accepts; true when
  // one is there. Only such a frame wakes the reader, and the receive thread
  // wakes it itself as it stores the frame.
  bool WaitForUnread(std::chrono::microseconds timeout, const FrameWanted& wanted = {}) const;
  // Ends every such wait at once (the link is gone): each returns what it found.
  void WakeWaiters();

  LastRxFrame CopyLast() const;
  uint32_t RxSeen() const;
  void SetRxSeen(uint32_t value);
  // Unread frames a full ring dropped since the start.
  uint64_t DroppedCount() const;

 private:
  // A reader blocked in WaitForUnread, on its own stack, linked in under RingLock.
  struct Waiter {
    const FrameWanted& wanted;
    bool found = false;
    bool woken = false;
    Waiter* next = nullptr;
  };

  static uint32_t Next(uint32_t index) { return (index + 1) % kRxRingSlots; }
  bool HasUnread(const FrameWanted& wanted) const;  // under RingLock
  bool FindWaitersFor(const FrameRecord& stored);   // under RingLock; true when one wanted it

  mutable std::mutex ringLock_;
  mutable std::condition_variable stored_;  // notified outside the lock, when a waiter's frame came
  std::array<FrameRecord, kRxRingSlots> slots_{};
  uint32_t writeIndex_ = 0;
  uint32_t readIndex_ = 0;
  LastRxFrame last_{};
  uint32_t rxSeen_ = 0;
  uint64_t dropped_ = 0;
  mutable Waiter* waiters_ = nullptr;  // only these does a store look at
};

}  // namespace vornix
