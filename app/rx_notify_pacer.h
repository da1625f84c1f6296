#pragma once
// Paces the window's handling of WM_RX_NOTIFY. A notification after a quiet
// spell is handled at once; one that comes sooner than kRxDispatchPeriodMs
// after the last handling waits for the rest of that period. The frames
// wait in the ring meanwhile, and because the notification stays pending
// the receive thread posts no other: a 1 kHz stream wakes the window about
// 2 times per period instead of once per frame, and the receive thread
// stops waking it for each frame. Nothing is dropped or reordered: each
// handling takes every frame the ring holds.

#include <QTimer>
#include <cstdint>
#include <functional>

namespace vornix {

inline constexpr int kRxDispatchPeriodMs = 10;

class RxNotifyPacer {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds, never going back
  static int64_t SteadyMs();

  // `handle` clears the pending notification and runs the dispatcher.
  explicit RxNotifyPacer(std::function<void()> handle, Clock clock = SteadyMs);

  // A WM_RX_NOTIFY came. `now`: handle it at once whatever the pace (a
  // running sequence keeps its frame-by-frame timing).
  void OnNotify(bool now = false);
  // Whether a handling waits for its time.
  bool Due() const { return timer_.isActive(); }

 private:
  void HandleNow();

  std::function<void()> handle_;
  Clock clock_;
  QTimer timer_;
  int64_t lastMs_ = INT64_MIN / 2;
};

}  // namespace vornix
