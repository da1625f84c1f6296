#pragma once
// How evenly a servo's position advanced over one revolution: the largest
// distance of the samples from the straight line through the points a tenth
// of the way in from both ends of the steadily moving stretch, in thousandths
// of the position range. Pure, integer arithmetic, no allocation.

#include <cstdint>
#include <span>

#include "servo/commands.h"

namespace vornix {

inline constexpr int kRotationBufferSize = 2048;

struct RotationAnalysis {
  int result = 0;  // thousandths; 0 also when nothing was measured
  int start = 0;   // a: just after the first strict run of four samples
  int end = 0;     // b: the last strict run of four samples before the end
  int range = 0;   // R: largest minus smallest sample
  // A stretch was found (a < b) and the position moved (R > 0). A result of 0
  // without a measurement says nothing good about the sensor.
  bool measured = false;
  // The line the samples of [a, b) are measured against: through S[c] with a
  // rise of dv over L samples.
  int lineFrom = 0;    // c
  int lineLength = 1;  // L
  int lineRise = 0;    // dv
  int lineBase = 0;    // S[c]
};

// The line's value at sample j, in the analysis's own integer arithmetic.
int16_t RotationLineAt(const RotationAnalysis& analysis, int j);
// How far sample j lies from that line (the sample minus the line): the
// result is the largest of these in size over [a, b), against R.
int RotationDeviationAt(const RotationAnalysis& analysis, std::span<const int16_t> samples, int j);

// `samples` holds N >= 6 positions (at most kRotationBufferSize); `direction`
// says whether they should rise (forward) or fall (reverse). Stopped finds no run.
RotationAnalysis AnalyseRotation(std::span<const int16_t> samples, MotionDirection direction);

}  // namespace vornix
