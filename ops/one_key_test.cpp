/*
 * Condenses the test's separate results into one verdict and copies the rotation part into the
 * record.
 */
#include "ops/one_key_test.h"

namespace vornix {

uint8_t OverallVerdict(uint8_t direction, uint8_t sensor, uint8_t lockPlus, uint8_t lockMinus) {
  // A check left at kNotJudged also gives kFail, so a test that broke off early cannot pass.
  return direction == kPass && sensor == kPass && lockPlus == kPass && lockMinus == kPass ? kPass : kFail;
}

void TakeRotationFigures(const RotationTest& test, OneKeyTestRecord& record) {
  record.direction = test.DirectionVerdict();
  record.sensor = test.SensorVerdict();
  record.rFwd = test.ForwardResult();
  record.rRev = test.ReverseResult();
  record.nFwd = test.ForwardSamples();
  record.nRev = test.ReverseSamples();
  record.stillTurning = test.StillTurningAfterStop();
}

}  // namespace vornix
