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
  ++pushed_;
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
