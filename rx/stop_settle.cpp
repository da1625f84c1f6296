#include "rx/stop_settle.h"

#include <cstdlib>

namespace vornix {
namespace {

// Distance on the 12-bit circle: a shaft at rest near zero may read 4095 and 0.
int CircularDistance(int a, int b) {
  const int d = std::abs(a - b) % 4096;
  return d > 2048 ? 4096 - d : d;
}

}  // namespace

StopSettle JudgeStopSettle(std::span<const int16_t> positions) {
  const int n = int(positions.size());
  if (n <= stop_settle::kLimitFrames) return {};
  for (int rest = 0; rest <= stop_settle::kLimitFrames; ++rest) {
    bool still = true;
    for (int later = rest + 1; later < n && still; ++later)
      still = CircularDistance(positions[later], positions[rest]) <= stop_settle::kBandCounts;
    if (still) return {true, rest};
  }
  return {};
}

}  // namespace vornix
