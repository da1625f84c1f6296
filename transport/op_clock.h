#pragma once
// The one clock of the servo operations and the transfer threads: their time
// limits and pauses, which block the calling thread (never a nested event
// loop). A clock may run faster than real time, so tests can wait out the
// 10 s and 30 s limits of a transfer in a fraction of a second; the spinning
// 1 ms waits between frames stay real.

#include <cstdint>

namespace vornix {

class CancelToken;

class OpClock {
 public:
  explicit OpClock(int speedUp = 1) : speedUp_(speedUp < 1 ? 1 : speedUp) {}

  int64_t NowUs() const;
  // Sleeps `ms` of this clock's time; woken at once, returning false, when
  // `cancel` is set.
  bool SleepMs(int ms, const CancelToken& cancel) const;
  // Sleeps `ms` of this clock's time with nothing to end it early.
  void SleepMs(int ms) const;

 private:
  int speedUp_;
};

}  // namespace vornix
