#pragma once
// The wall clock of a transfer thread: its time limits and pauses. A clock
// may run faster than real time, so tests can wait out the 10 s and 30 s
// limits in a fraction of a second; the spinning 1 ms waits between frames
// stay real.

#include <atomic>
#include <cstdint>

namespace vornix {

class TransferClock {
 public:
  explicit TransferClock(int speedUp = 1) : speedUp_(speedUp < 1 ? 1 : speedUp) {}

  int64_t NowUs() const;
  // Sleeps `ms` of this clock's time; returns false as soon as `stop` is set.
  bool SleepMs(int ms, const std::atomic<bool>& stop) const;

 private:
  int speedUp_;
};

}  // namespace vornix
