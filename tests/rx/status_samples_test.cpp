// The live plots' data: rings of samples per servo bounded by the window,
// and the degrees of the 12-bit position.
#include "rx/status_samples.h"

#include <gtest/gtest.h>

#include <vector>

namespace vornix {
namespace {

StatusSample At(double ms, float position) { return {ms, position, 0, 0, 0}; }

TEST(StatusSamples, DegreesFromTheTwelveBitCountAndRawCountsOtherwise) {
  StatusHeader header;
  header.position = 1024;
  header.velocity = -3;
  header.current = 12;
  header.force = 4095;
  const StatusSample s = SampleOf(5.0, header);
  EXPECT_FLOAT_EQ(s.position, 90.0f);
  EXPECT_FLOAT_EQ(SampleValue(s, PlotQuantity::Speed), -3.0f);
  EXPECT_FLOAT_EQ(SampleValue(s, PlotQuantity::Current), 12.0f);
  EXPECT_FLOAT_EQ(SampleValue(s, PlotQuantity::Force), 4095.0f);
  header.position = 4095;
  EXPECT_NEAR(SampleOf(0, header).position, 359.912f, 1e-3);
}

TEST(SampleRing, KeepsTheNewestOldestFirst) {
  SampleRing ring(4);
  for (int i = 0; i < 6; ++i) ring.Push(At(i, float(i)));
  ASSERT_EQ(ring.Size(), 4u);
  EXPECT_EQ(ring.Pushed(), 6u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(ring.At(i).timeMs, double(i + 2));
  EXPECT_EQ(ring.FirstAtOrAfter(0), 0u);
  EXPECT_EQ(ring.FirstAtOrAfter(3.5), 2u);
  EXPECT_EQ(ring.FirstAtOrAfter(9), 4u);
}

TEST(StatusSamples, MemoryIsBoundedByTheWindow) {
  // Three servos at 1 kHz for a minute into a 10 s window.
  StatusSamples samples(10);
  for (int i = 0; i < 60'000; ++i)
    for (int servo = 1; servo <= 3; ++servo) samples.Add(servo, At(i, float(i % 4096)));
  const size_t bound = 3 * 10 * size_t(StatusSamples::kMaxRateHz) * sizeof(StatusSample);
  EXPECT_EQ(samples.MemoryBytes(), bound);
  EXPECT_EQ(samples.Servos(), (std::vector<int>{1, 2, 3}));
  const SampleRing& ring = *samples.Ring(2);
  EXPECT_EQ(ring.At(ring.Size() - 1).timeMs, 59'999);
  EXPECT_LE(59'999 - ring.At(0).timeMs, 20'000);  // what the ring holds covers the window and no more than twice it
  EXPECT_GE(59'999 - ring.At(0).timeMs, 10'000);
  EXPECT_EQ(samples.LatestMs(), 59'999);

  samples.SetWindowSeconds(2);  // a new window starts afresh
  EXPECT_EQ(samples.Ring(2)->Size(), 0u);
  EXPECT_EQ(samples.MemoryBytes(), 3 * 2 * size_t(StatusSamples::kMaxRateHz) * sizeof(StatusSample));
  samples.Add(300, At(1, 1));  // no such servo
  samples.Clear();
  EXPECT_TRUE(samples.Servos().empty());
  EXPECT_EQ(samples.MemoryBytes(), 0u);
}

}  // namespace
}  // namespace vornix
