/*
 * Finds the stretch between the first and the last strict run of four samples, lays a line through
 * it and scales the largest distance from that line by the position range.
 */
#include "rx/rotation_analysis.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vornix {
namespace {

// Four samples from `i` on rise (forward) or fall (reverse) strictly.
bool StrictRun(std::span<const int16_t> s, int i, MotionDirection direction) {
  if (direction == MotionDirection::Forward) return s[i] < s[i + 1] && s[i + 1] < s[i + 2] && s[i + 2] < s[i + 3];
  if (direction == MotionDirection::Reverse) return s[i] > s[i + 1] && s[i + 1] > s[i + 2] && s[i + 2] > s[i + 3];
  return false;
}

}  // namespace

int16_t RotationLineAt(const RotationAnalysis& r, int j) {
  // Multiplying before dividing keeps the fraction of the slope: a rise of 1000 over 800 samples
  // is 500 at sample 400, not 400.
  return int16_t(r.lineBase + ((j - r.lineFrom) * r.lineRise) / r.lineLength);
}

int RotationDeviationAt(const RotationAnalysis& r, std::span<const int16_t> s, int j) {
  return s[size_t(j)] - RotationLineAt(r, j);
}

RotationAnalysis AnalyseRotation(std::span<const int16_t> s, MotionDirection direction) {
  RotationAnalysis r;
  const int n = int(std::min<size_t>(s.size(), kRotationBufferSize));
  if (n < 6) return r;
  s = s.first(size_t(n));
  // Without a run a stays n - 1 and b becomes n - 4, so a < b is false and nothing is measured.
  int a = n - 1;
  for (int k = 1; k <= n - 4; ++k) {
    if (StrictRun(s, k - 1, direction)) {
      a = k + 2;
      break;
    }
  }
  int b = a;
  if (n - 4 <= a) {
    b = n - 4;
  } else {
    for (int j = n - 4; j >= a + 1; --j) {
      if (StrictRun(s, j, direction)) {
        b = j;
        break;
      }
    }
  }
  // With a = 2 and b = 102, m is 10: the line goes through samples 12 and 92 and is 80 long.
  const int m = (b - a) / 10;
  const int c = a + m;
  r.lineFrom = c;
  r.lineLength = std::max(1, b - a - 2 * m);  // at least 1 whenever a < b; unused otherwise
  r.lineRise = s[b - m] - s[c];
  r.lineBase = s[c];
  std::array<int16_t, kRotationBufferSize> errors{};
  int16_t largest = 0;
  if (a < b) {
    for (int j = a; j < b; ++j) errors[j] = int16_t(std::abs(RotationDeviationAt(r, s, j)));
    largest = *std::max_element(errors.begin() + a, errors.begin() + b);
  }
  const auto [low, high] = std::minmax_element(s.begin(), s.end());
  r.start = a;
  r.end = b;
  r.range = *high - *low;
  r.measured = a < b && r.range > 0;
  // The division truncates: 41 off over a range of 4000 gives 10.
  if (r.measured) r.result = largest * 1000 / r.range;
  return r;
}

}  // namespace vornix
