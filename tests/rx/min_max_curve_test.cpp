// The live plots' decimation: each slice's smallest and largest sample in
// their order, read as the ring grows, bounded by the window.
#include "rx/min_max_curve.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vornix {
namespace {

using Points = std::vector<std::pair<double, float>>;

StatusSample At(double ms, float position) { return {ms, position, 0, 0, 0}; }

Points Drawn(const MinMaxCurve& curve, double from, double to) {
  std::vector<PlotPoint> out{{-1, -1}};  // emptied first
  curve.Points(from, to, out);
  Points points;
  for (const PlotPoint& p : out) points.emplace_back(p.timeMs, p.value);
  return points;
}

TEST(MinMaxCurve, SmallestAndLargestOfEachSliceInTheirOrder) {
  SampleRing ring(100);
  // Ten samples at 0..9 ms: values 5 1 9 3 | 4 4 0 8 | 2 7 in slices of 4 ms.
  const float values[] = {5, 1, 9, 3, 4, 4, 0, 8, 2, 7};
  for (int i = 0; i < 10; ++i) ring.Push(At(i, values[i]));
  MinMaxCurve curve(PlotQuantity::Position);
  curve.SetSliceMs(4);
  curve.Update(ring, 0);
  EXPECT_EQ(Drawn(curve, 0, 10), (Points{{1, 1}, {2, 9}, {6, 0}, {7, 8}, {8, 2}, {9, 7}}));
  // Only what lies in the window is drawn.
  EXPECT_EQ(Drawn(curve, 6.5, 8.5), (Points{{7, 8}, {8, 2}}));
  EXPECT_TRUE(Drawn(curve, 20, 30).empty());

  // The largest first, when it came first; a constant slice is one point.
  curve.SetSliceMs(2);
  curve.Update(ring, 0);
  EXPECT_EQ(Drawn(curve, 0, 10), (Points{{0, 5}, {1, 1}, {2, 9}, {3, 3}, {4, 4}, {6, 0}, {7, 8}, {8, 2}, {9, 7}}));

  // Without a width nothing is read.
  MinMaxCurve none(PlotQuantity::Position);
  none.Update(ring, 0);
  EXPECT_TRUE(Drawn(none, 0, 10).empty());
}

TEST(MinMaxCurve, ReadingAsTheRingGrowsDrawsWhatReadingItOnceDraws) {
  SampleRing ring(50'000);
  MinMaxCurve growing(PlotQuantity::Speed);
  growing.SetSliceMs(7.5);
  auto value = [](int i) { return float((i * 37) % 101) - 50.0f; };
  // Batches of uneven length, some ending inside a slice.
  int i = 0;
  for (int batch : {1, 13, 400, 2, 999, 3000, 7}) {
    for (int end = i + batch; i < end; ++i) ring.Push({i * 0.5, 0, value(i), 0, 0});
    growing.Update(ring, 0);
  }
  MinMaxCurve once(PlotQuantity::Speed);
  once.SetSliceMs(7.5);
  once.Update(ring, 0);
  EXPECT_EQ(Drawn(growing, 0, 1e9), Drawn(once, 0, 1e9));
  EXPECT_FALSE(Drawn(once, 0, 1e9).empty());
}

TEST(MinMaxCurve, BoundedByTheWindowWhateverTheRunAndKeepsTheExtremes) {
  // A minute at 2 kHz into a 10 s window of 640 columns, one slice per two.
  SampleRing ring(20'000);
  MinMaxCurve curve(PlotQuantity::Position);
  const double sliceMs = 10'000.0 * 2 / 640;
  curve.SetSliceMs(sliceMs);
  for (int i = 0; i < 120'000; ++i) {
    ring.Push(At(i * 0.5, float(i % 97)));
    if (i % 100 == 99) curve.Update(ring, i * 0.5 - 10'000);
  }
  const double to = 119'999 * 0.5, from = to - 10'000;
  EXPECT_LE(curve.Slices(), 320u + 2);
  std::vector<PlotPoint> out;
  curve.Points(from, to, out);
  EXPECT_LE(out.size(), 2u * 321);
  EXPECT_GE(out.size(), 320u);
  for (size_t k = 1; k < out.size(); ++k) ASSERT_LT(out[k - 1].timeMs, out[k].timeMs);
  EXPECT_GE(out.front().timeMs, from);
  float low = 1e9f, high = -1e9f;
  for (const PlotPoint& p : out) low = std::min(low, p.value), high = std::max(high, p.value);
  EXPECT_EQ(low, 0);  // the extremes survive the decimation
  EXPECT_EQ(high, 96);
}

TEST(MinMaxCurve, ARingThatWrappedUnreadIsReadFromItsOldestSample) {
  SampleRing ring(10);
  MinMaxCurve curve(PlotQuantity::Position);
  curve.SetSliceMs(1);
  ring.Push(At(0, 1));
  curve.Update(ring, 0);
  for (int i = 1; i < 30; ++i) ring.Push(At(i, float(i)));  // 19 samples gone unread
  curve.Update(ring, 0);
  const Points drawn = Drawn(curve, 0, 100);
  ASSERT_EQ(drawn.size(), 11u);
  EXPECT_EQ(drawn[0], std::make_pair(0.0, 1.0f));
  EXPECT_EQ(drawn[1], std::make_pair(20.0, 20.0f));
  EXPECT_EQ(drawn.back(), std::make_pair(29.0, 29.0f));
  curve.Clear();  // a ring made anew is read from its start
  SampleRing fresh(10);
  fresh.Push(At(40, 4));
  curve.Update(fresh, 0);
  EXPECT_EQ(Drawn(curve, 0, 100), (Points{{40, 4}}));
}

}  // namespace
}  // namespace vornix
