/*
 * Books time on the wire by searching a map of busy stretches ordered by their start.
 */
#include "sim/wire_schedule.h"

#include <algorithm>
#include <iterator>

namespace vornix::sim {

int64_t WireSchedule::FirstGap(int64_t readyUs, int64_t durationUs) const {
  int64_t start = readyUs;
  // With 0-100 and 150-300 busy, a 60 us frame ready at 20 first moves to 100; 150 lies before
  // 160, so it starts at 300. A 50 us frame would fit at 100.
  auto next = busy_.upper_bound(start);
  if (next != busy_.begin()) start = std::max(start, std::prev(next)->second);
  for (; next != busy_.end() && next->first < start + durationUs; ++next) start = std::max(start, next->second);
  return start;
}

int64_t WireSchedule::Reserve(int64_t readyUs, int64_t durationUs) {
  const int64_t start = FirstGap(readyUs, durationUs);
  busy_.emplace(start, start + durationUs);
  return start + durationUs;
}

int64_t WireSchedule::EndIfReserved(int64_t readyUs, int64_t durationUs) const {
  return FirstGap(readyUs, durationUs) + durationUs;
}

void WireSchedule::Forget(int64_t nowUs) {
  while (!busy_.empty() && busy_.begin()->second < nowUs) busy_.erase(busy_.begin());
}

}  // namespace vornix::sim
