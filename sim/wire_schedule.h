#pragma once
// When the one wire of the bench is busy: every frame given its time on it.
// A frame takes the first gap at or after the moment it is ready that is long
// enough for it. The bus hands a frame over only once it is ready, so the
// wire is never kept free for an answer still waiting out its latency.

#include <cstddef>
#include <cstdint>
#include <map>

namespace vornix::sim {

class WireSchedule {
 public:
  // Gives a frame of `durationUs` the first free stretch from `readyUs` on; returns its end.
  int64_t Reserve(int64_t readyUs, int64_t durationUs);
  // Where Reserve would put such a frame now: the end, nothing reserved.
  int64_t EndIfReserved(int64_t readyUs, int64_t durationUs) const;
  // Forgets the stretches over before `nowUs`.
  void Forget(int64_t nowUs);
  void Clear() { busy_.clear(); }
  size_t Stretches() const { return busy_.size(); }

 private:
  int64_t FirstGap(int64_t readyUs, int64_t durationUs) const;

  std::map<int64_t, int64_t> busy_;  // start -> end, none overlapping
};

}  // namespace vornix::sim
