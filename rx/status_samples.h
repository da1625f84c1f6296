#pragma once
// The live plots' data: per servo a ring of decoded status samples covering
// the plot's time window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rx/status_sink.h"

namespace vornix {

// Position in degrees from the 12-bit count; speed, current and force as the
// decoder gives them (raw counts).
struct StatusSample {
  double timeMs = 0;
  float position = 0;
  float speed = 0;
  float current = 0;
  float force = 0;
};

enum class PlotQuantity { Position, Speed, Current, Force };
inline constexpr int kPlotQuantities = 4;

float SampleValue(const StatusSample& sample, PlotQuantity quantity);
StatusSample SampleOf(double timeMs, const StatusHeader& header);

// A fixed-capacity ring, oldest sample first; a full ring drops its oldest.
class SampleRing {
 public:
  explicit SampleRing(size_t capacity) : samples_(capacity ? capacity : 1) {}
  void Push(const StatusSample& sample);
  size_t Size() const { return size_; }
  size_t Capacity() const { return samples_.size(); }
  // Samples pushed since the ring was made: the one at At(i) is number Pushed() - Size() + i.
  uint64_t Pushed() const { return pushed_; }
  const StatusSample& At(size_t i) const { return samples_[(first_ + i) % samples_.size()]; }
  // Index of the first sample at or after `timeMs` (Size() when none is).
  size_t FirstAtOrAfter(double timeMs) const;

 private:
  std::vector<StatusSample> samples_;
  size_t first_ = 0, size_ = 0;
  uint64_t pushed_ = 0;
};

class StatusSamples : public StatusSink {
 public:
  // The most samples a second a servo's ring keeps: beyond it, the ring holds
  // less than the window.
  static constexpr int kMaxRateHz = 2000;
  static constexpr int kServos = 256;

  explicit StatusSamples(int windowSeconds = 10) { SetWindowSeconds(windowSeconds); }

  // Forgets what was kept; every ring is made again for the new window.
  void SetWindowSeconds(int seconds);
  int WindowSeconds() const { return windowSeconds_; }

  void Add(int servoId, const StatusSample& sample);
  // Stamped with the time of its decoding, as the telemetry records are.
  void OnStatus(int servoId, const StatusHeader& header) override;
  void Clear();

  // Servo IDs that sent a sample, ascending.
  std::vector<int> Servos() const;
  const SampleRing* Ring(int servoId) const;
  // The newest sample time of any servo, or 0.
  double LatestMs() const { return latestMs_; }
  size_t MemoryBytes() const;

 private:
  int windowSeconds_ = 10;
  std::array<std::unique_ptr<SampleRing>, kServos> rings_;
  double latestMs_ = 0;
};

}  // namespace vornix
