#pragma once
// One quantity of one servo's samples, decimated for drawing as its ring
// grows. Time is cut into slices of a fixed width counted from time 0, and
// each slice keeps its smallest and its largest sample. A slice is read once,
// as its samples come: a redraw reads only the samples that came since the
// last one, not the whole window again.

#include <cstdint>
#include <deque>
#include <vector>

#include "rx/status_samples.h"

namespace vornix {

struct PlotPoint {
  double timeMs;
  float value;
};

class MinMaxCurve {
 public:
  explicit MinMaxCurve(PlotQuantity quantity) : quantity_(quantity) {}

  // A new width forgets every slice: the next Update reads the whole ring.
  void SetSliceMs(double sliceMs);
  double SliceMs() const { return sliceMs_; }
  // Forgets every slice, for a ring made anew.
  void Clear();
  // Reads the samples `ring` got since the last call (those it still holds),
  // and forgets the slices that end before `fromMs`.
  void Update(const SampleRing& ring, double fromMs);
  // Each slice's smallest and largest sample within [fromMs, toMs], in the
  // order they came (one point when they are the same sample). `out` is
  // emptied first and keeps its room.
  void Points(double fromMs, double toMs, std::vector<PlotPoint>& out) const;
  size_t Slices() const { return slices_.size(); }

 private:
  struct Extreme {
    uint64_t number;  // as SampleRing::Pushed counts
    PlotPoint point;
  };
  struct Slice {
    int64_t index;  // from time 0, in slice widths
    Extreme low, high;
  };
  void Add(uint64_t number, const StatusSample& sample);

  PlotQuantity quantity_;
  double sliceMs_ = 0;
  uint64_t read_ = 0;  // samples read so far, as SampleRing::Pushed counts
  std::deque<Slice> slices_;
};

}  // namespace vornix
