#pragma once
// What the one-key production test of one servo finds: the rotation test on
// its status stream, the lock tests at +178 and -178 degrees, and the overall
// verdict. The test itself is a sequence of the session.

#include <optional>
#include <string>

#include "ops/lock_test.h"
#include "ops/op_texts.h"
#include "rx/rotation_test.h"

namespace vornix {

// Everything a finished test found, as the per-unit report keeps it.
struct OneKeyTestRecord {
  int servo = 0;
  std::string version;  // the servo's identity text as shown
  uint8_t direction = kNotJudged, sensor = kNotJudged;
  uint8_t lockPlus = kNotJudged, lockMinus = kNotJudged;
  uint8_t overall = kNotJudged;
  int rFwd = 0, rRev = 0, nFwd = 0, nRev = 0;
  std::optional<int> anglePlus, angleMinus;  // the angles the lock tests read
};

// 1 when direction, sensor and both locks passed, else 2.
uint8_t OverallVerdict(uint8_t direction, uint8_t sensor, uint8_t lockPlus, uint8_t lockMinus);

// The rotation half's verdicts and figures, copied into the record.
void TakeRotationFigures(const RotationTest& test, OneKeyTestRecord& record);


}  // namespace vornix
