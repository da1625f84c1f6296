#include "transport/clock.h"

#include <atomic>
#include <ctime>

namespace vornix {
namespace {

// The counter runs in nanoseconds, so the tick count of a wait is
// microseconds x 1000 and elapsed microseconds are ticks / 1000; dividing
// instead of multiplying first keeps the result exact without overflow.
int64_t CounterNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

constexpr int64_t kUnset = -1;
std::atomic<int64_t> zeroPoint{kUnset};

}  // namespace

int64_t elapsed_us() {
  int64_t zero = zeroPoint.load(std::memory_order_acquire);
  if (zero == kUnset) {
    // The first caller to get here fixes the zero point; a racing caller adopts it.
    const int64_t candidate = CounterNs();
    int64_t expected = kUnset;
    zero = zeroPoint.compare_exchange_strong(expected, candidate, std::memory_order_acq_rel) ? candidate : expected;
  }
  // Read after the zero point is fixed, so no caller sees a negative time.
  return (CounterNs() - zero) / 1000;
}

void busy_wait_us(uint32_t microseconds) {
  const int64_t ticks = int64_t(microseconds) * 1000;
  if (ticks == 0) return;
  const int64_t start = CounterNs();
  while (CounterNs() - start < ticks) {
  }
}

}  // namespace vornix
