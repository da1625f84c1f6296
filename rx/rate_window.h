#pragma once
// A running sum over the last whole second, in ten 100 ms buckets keyed by
// time: frames per second, or microseconds of wire time per second.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornix {

class RateWindow {
 public:
  static constexpr int64_t kBucketUs = 100'000;
  static constexpr int kBuckets = 10;  // one second
  static constexpr int kSpareBuckets = 5;

  void Add(int64_t timeUs, int64_t amount);
  // The sum over the ten whole buckets before the one `nowUs` falls in.
  // `nowUs` may lag the newest time added by up to kSpareBuckets buckets
  // (the log reaches the monitor late), and the second it asks for is whole.
  int64_t LastSecond(int64_t nowUs) const;
  void Clear() { *this = RateWindow(); }

 private:
  static constexpr int kSlots = kBuckets + 1 + kSpareBuckets;  // the second, the one filling, and the lag
  std::array<int64_t, kSlots> sums_{};
  std::array<int64_t, kSlots> epochs_ = Unused();
  static std::array<int64_t, kSlots> Unused() {
    std::array<int64_t, kSlots> e;
    e.fill(-1);
    return e;
  }
};

}  // namespace vornix
