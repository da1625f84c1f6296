/*
 * Folds new ring samples into per-slice extremes and turns those into points for drawing. Update
 * resumes at the sample number where the last call stopped, Add widens the newest slice or opens
 * another, and Points reads the result without changing it.
 */
#include "rx/min_max_curve.h"

#include <algorithm>
#include <cmath>

namespace vornix {

void MinMaxCurve::SetSliceMs(double sliceMs) {
  sliceMs_ = sliceMs;
  Clear();
}

void MinMaxCurve::Clear() {
  slices_.clear();
  read_ = 0;
}

void MinMaxCurve::Update(const SampleRing& ring, double fromMs) {
  if (!(sliceMs_ > 0)) return;
  // Number of the oldest sample still held: with 1000 pushed and 200 held it is 800, so a reader
  // that stopped at 700 goes on at 800.
  const uint64_t oldest = ring.Pushed() - ring.Size();
  for (uint64_t number = std::max(read_, oldest); number < ring.Pushed(); ++number)
    Add(number, ring.At(size_t(number - oldest)));
  read_ = ring.Pushed();
  while (!slices_.empty() && double(slices_.front().index + 1) * sliceMs_ <= fromMs) slices_.pop_front();
}

void MinMaxCurve::Add(uint64_t number, const StatusSample& sample) {
  const Extreme extreme{number, {sample.timeMs, SampleValue(sample, quantity_)}};
  const auto index = int64_t(std::floor(sample.timeMs / sliceMs_));
  // A sample stamped earlier than the newest slice still belongs to it: slices only grow at the end.
  if (slices_.empty() || index > slices_.back().index) {
    slices_.push_back({index, extreme, extreme});
    return;
  }
  Slice& slice = slices_.back();
  // Strict comparisons keep the earliest of equal values, so a flat slice has one sample as both
  // extremes.
  if (extreme.point.value < slice.low.point.value) slice.low = extreme;
  if (extreme.point.value > slice.high.point.value) slice.high = extreme;
}

void MinMaxCurve::Points(double fromMs, double toMs, std::vector<PlotPoint>& out) const {
  out.clear();
  auto emit = [&](const PlotPoint& point) {
    if (point.timeMs >= fromMs && point.timeMs <= toMs) out.push_back(point);
  };
  for (const Slice& slice : slices_) {
    const bool lowFirst = slice.low.number <= slice.high.number;
    const Extreme& first = lowFirst ? slice.low : slice.high;
    const Extreme& second = lowFirst ? slice.high : slice.low;
    emit(first.point);
    if (second.number != first.number) emit(second.point);
  }
}

}  // namespace vornix
