#pragma once
// When the one wire of the bench is busy: every frame given its time on it,
// an answer still waiting out its servo's latency included. A frame takes the
// first gap at or after the moment it is ready that is long enough for it, so
// the wire stays free for others while a servo prepares its answer.

#include <cstdint>
#include <map>

namespace vornix::sim {

class WireSchedule {
 public:
  // Gives a frame of `durationUs` the first free stretch from `readyUs` on; returns its end.
  int64_t Reserve(int64_t readyUs, int64_t durationUs);
  // Forgets the stretches over before `nowUs`.
  void Forget(int64_t nowUs);
  void Clear() { busy_.clear(); }

 private:
  std::map<int64_t, int64_t> busy_;  // start -> end, none overlapping
};

}  // namespace vornix::sim
