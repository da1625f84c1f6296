#include "rx/status_samples.h"

#include <algorithm>

#include "transport/clock.h"

namespace vornix {

float SampleValue(const StatusSample& sample, PlotQuantity quantity) {
  switch (quantity) {
    case PlotQuantity::Position:
      return sample.position;
    case PlotQuantity::Speed:
      return sample.speed;
    case PlotQuantity::Current:
      return sample.current;
    case PlotQuantity::Force:
      return sample.force;
  }
  return 0;
}

StatusSample SampleOf(double timeMs, const StatusHeader& header) {
  constexpr float kDegreesPerCount = 360.0f / 4096.0f;
  return {timeMs, float(header.position) * kDegreesPerCount, float(header.velocity), float(header.current),
          float(header.force)};
}

void SampleRing::Push(const StatusSample& sample) {
  if (size_ < samples_.size()) {
    samples_[(first_ + size_++) % samples_.size()] = sample;
    return;
  }
  samples_[first_] = sample;
  first_ = (first_ + 1) % samples_.size();
}

size_t SampleRing::FirstAtOrAfter(double timeMs) const {
  size_t low = 0, high = size_;
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (At(mid).timeMs < timeMs)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

void DecimateMinMax(const SampleRing& ring, PlotQuantity quantity, double fromMs, double toMs, int buckets,
                    std::vector<PlotPoint>& out) {
  out.clear();
  if (buckets < 1 || !(toMs > fromMs)) return;
  const double width = (toMs - fromMs) / buckets;
  size_t i = ring.FirstAtOrAfter(fromMs);
  while (i < ring.Size() && ring.At(i).timeMs <= toMs) {
    const int bucket = std::min(buckets - 1, int((ring.At(i).timeMs - fromMs) / width));
    const double bucketEnd = bucket == buckets - 1 ? toMs : fromMs + (bucket + 1) * width;
    size_t low = i, high = i;
    // The first sample is the slice's own, whatever rounding says of the slice's end.
    for (++i; i < ring.Size() && ring.At(i).timeMs <= toMs && (bucket == buckets - 1 || ring.At(i).timeMs < bucketEnd);
         ++i) {
      const float v = SampleValue(ring.At(i), quantity);
      if (v < SampleValue(ring.At(low), quantity)) low = i;
      if (v > SampleValue(ring.At(high), quantity)) high = i;
    }
    const size_t first = std::min(low, high), second = std::max(low, high);
    out.push_back({ring.At(first).timeMs, SampleValue(ring.At(first), quantity)});
    if (second != first) out.push_back({ring.At(second).timeMs, SampleValue(ring.At(second), quantity)});
  }
}

void StatusSamples::SetWindowSeconds(int seconds) {
  windowSeconds_ = std::max(1, seconds);
  for (auto& ring : rings_)
    if (ring) ring = std::make_unique<SampleRing>(size_t(windowSeconds_) * kMaxRateHz);
}

void StatusSamples::Add(int servoId, const StatusSample& sample) {
  if (servoId < 0 || servoId >= kServos) return;
  std::unique_ptr<SampleRing>& ring = rings_[size_t(servoId)];
  if (!ring) ring = std::make_unique<SampleRing>(size_t(windowSeconds_) * kMaxRateHz);  // once per servo
  ring->Push(sample);
  latestMs_ = std::max(latestMs_, sample.timeMs);
}

void StatusSamples::OnStatus(int servoId, const StatusHeader& header) {
  Add(servoId, SampleOf(double(elapsed_us()) / 1000.0, header));
}

void StatusSamples::Clear() {
  for (auto& ring : rings_) ring.reset();
  latestMs_ = 0;
}

std::vector<int> StatusSamples::Servos() const {
  std::vector<int> ids;
  for (int id = 0; id < kServos; ++id)
    if (rings_[size_t(id)]) ids.push_back(id);
  return ids;
}

const SampleRing* StatusSamples::Ring(int servoId) const {
  return servoId >= 0 && servoId < kServos ? rings_[size_t(servoId)].get() : nullptr;
}

size_t StatusSamples::MemoryBytes() const {
  size_t bytes = 0;
  for (const auto& ring : rings_)
    if (ring) bytes += ring->Capacity() * sizeof(StatusSample);
  return bytes;
}

}  // namespace vornix
