// The analysis of one revolution's positions, against hand-computed buffers.
#include "rx/rotation_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vornix {
namespace {

std::vector<int16_t> Ramp(int n, int from, int step) {
  std::vector<int16_t> s;
  for (int i = 0; i < n; ++i) s.push_back(int16_t(from + i * step));
  return s;
}

struct AnalysisCase {
  const char* name;
  std::vector<int16_t> samples;
  MotionDirection direction;
  int result, start, end, range;
  bool measured;
};

TEST(RotationAnalysis, HandComputedBuffers) {
  // Ramp 0,10..190: a = 3 (run 0..30), b = 16 (run 160..190), m = 1, c = 4,
  // L = 11, dv = 150 - 40 = 110: the line is 10 j, no error.
  std::vector<int16_t> bump = Ramp(20, 0, 10);
  bump[10] = 119;  // 19 off the line at 100; R = 190: 19000 / 190 = 100
  std::vector<int16_t> falling = Ramp(21, 1000, -7);
  falling[9] = 1000 - 63 + 5;  // 5 off; R = 140: 5000 / 140 = 35
  // Never four in a row: a = N - 1 = 9, b = N - 4 = 6, no line.
  const std::vector<int16_t> zigzag = {0, 10, 0, 10, 0, 10, 0, 10, 0, 10};
  const std::vector<int16_t> flat(8, 500);
  const AnalysisCase cases[] = {
      {"straight ramp", Ramp(20, 0, 10), MotionDirection::Forward, 0, 3, 16, 190, true},
      {"bump", bump, MotionDirection::Forward, 100, 3, 16, 190, true},
      {"falling with a bump, reverse", falling, MotionDirection::Reverse, 35, 3, 17, 140, true},
      {"rising samples judged as reverse", Ramp(20, 0, 10), MotionDirection::Reverse, 0, 19, 16, 190, false},
      {"never four in a row", zigzag, MotionDirection::Forward, 0, 9, 6, 10, false},
      {"stopped finds no run", Ramp(20, 0, 10), MotionDirection::Stopped, 0, 19, 16, 190, false},
      {"position never moved", flat, MotionDirection::Forward, 0, 7, 4, 0, false},
  };
  for (const AnalysisCase& c : cases) {
    const RotationAnalysis r = AnalyseRotation(c.samples, c.direction);
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_EQ(r.start, c.start) << c.name;
    EXPECT_EQ(r.end, c.end) << c.name;
    EXPECT_EQ(r.range, c.range) << c.name;
    EXPECT_EQ(r.measured, c.measured) << c.name;
  }
}

TEST(RotationAnalysis, LineDivisionTruncatesTowardZero) {
  // Ramp 0,3..87 with S[24] = 76 (4 high) and S[4] = 20: a = 3, b = 26,
  // m = 2, c = 5, L = 19, dv = S[24] - S[5] = 61. At j = 4 the line is
  // 15 + (-61) / 19 = 15 - 3 = 12 (rounding down would give 11): error 8, the
  // largest (j = 25 is 4 off). R = 87: 8000 / 87 = 91 (rounding down: 103).
  std::vector<int16_t> s = Ramp(30, 0, 3);
  s[24] = 76;
  s[4] = 20;
  const RotationAnalysis r = AnalyseRotation(s, MotionDirection::Forward);
  EXPECT_EQ(r.start, 3);
  EXPECT_EQ(r.end, 26);
  EXPECT_EQ(r.range, 87);
  EXPECT_EQ(r.result, 91);
  // The line the picture draws is the one measured against.
  EXPECT_EQ(r.lineFrom, 5);
  EXPECT_EQ(r.lineLength, 19);
  EXPECT_EQ(r.lineRise, 61);
  EXPECT_EQ(RotationLineAt(r, 4), 12);
  EXPECT_EQ(RotationLineAt(r, 5), 15);
  EXPECT_EQ(RotationLineAt(r, 24), 15 + 19 * 61 / 19);
  // The deviations the picture draws: sample minus line, the largest in size is the result's.
  EXPECT_EQ(RotationDeviationAt(r, s, 4), 8);
  EXPECT_EQ(RotationDeviationAt(r, s, 24), 0);
  int largest = 0;
  for (int j = r.start; j < r.end; ++j) largest = std::max(largest, std::abs(RotationDeviationAt(r, s, j)));
  EXPECT_EQ(largest * 1000 / r.range, r.result);
}

TEST(RotationAnalysis, ShortBufferMeasuresNothing) {
  EXPECT_FALSE(AnalyseRotation(Ramp(5, 0, 10), MotionDirection::Forward).measured);
}

}  // namespace
}  // namespace vornix
