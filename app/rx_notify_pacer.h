#pragma once
// Paces the window's handling of WM_RX_NOTIFY. A notification after a quiet
// spell is handled at once; one that comes sooner than kRxDispatchPeriodMs
// after the last handling waits for the rest of that period. The frames
// wait in the ring meanwhile. After a handling the notification is kept
// pending, so the receive thread posts no other, and a timer handles the
// ring once a period for as long as frames keep coming: a 1 kHz stream
// wakes the window once per period instead of once per frame. A period that
// brought nothing ends it: the notification is cleared and the ring looked
// at once more, so the next frame posts one again. Nothing is dropped or
// reordered: each handling takes every frame the ring holds.

#include <QTimer>
#include <cstdint>
#include <functional>

namespace vornix {

inline constexpr int kRxDispatchPeriodMs = 10;

class RxNotifyPacer {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds, never going back
  static int64_t SteadyMs();

  struct Window {
    std::function<void()> release;       // clears the pending notification: the next frame posts one
    std::function<void()> dispatch;      // handles what the ring holds
    std::function<int()> unread;         // frames unread in the ring
    std::function<bool()> frameByFrame;  // a running sequence keeps its frame-by-frame timing
  };

  explicit RxNotifyPacer(Window window, Clock clock = SteadyMs);

  // A WM_RX_NOTIFY came.
  void OnNotify();
  // Whether a handling waits for its time.
  bool Due() const { return timer_.isActive(); }

 private:
  void OnPeriodEnd();
  void Dispatch();
  void ReleaseAndDispatch();

  Window window_;
  Clock clock_;
  QTimer timer_;
  int64_t lastMs_ = INT64_MIN / 2;
  int unreadAfterDispatch_ = 0;
};

}  // namespace vornix
