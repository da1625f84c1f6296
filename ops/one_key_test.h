#pragma once
// What the one-key production test of one servo finds: the rotation test on
// its status stream, the lock tests at +178 and -178 degrees, and the overall
// verdict. The test itself is a sequence of the session.

#include <optional>
#include <string>

#include "ops/lock_test.h"
#include "ops/op_texts.h"
#include "ops/tested_on.h"
#include "rx/rotation_test.h"

namespace vornix {

// Who tested which unit where, as the operator gave it.
struct ProductionInfo {
  std::string serial;
  std::string operatorName;
  std::string station;
};

// Everything a finished test found, as the per-unit report keeps it.
struct OneKeyTestRecord {
  int servo = 0;
  // The identity text the unit itself reported when the test began (UTF-8),
  // and the version text the front end showed, when it differs from it.
  std::string version;
  std::string versionShown;
  bool noAnswer = false;  // the unit did not answer the identity query: nothing else ran
  uint8_t direction = kNotJudged, sensor = kNotJudged;
  bool stillTurning = false;  // the direction failed because the shaft turned on after a stop
  uint8_t lockPlus = kNotJudged, lockMinus = kNotJudged;
  uint8_t overall = kNotJudged;
  bool cancelled = false;   // cancelled or ended by a release: never a pass
  bool linkFailed = false;  // a frame of it refused, or the link lost while it ran: a fail
  int rFwd = 0, rRev = 0, nFwd = 0, nRev = 0;
  std::optional<int> anglePlus, angleMinus;  // the angles the lock tests read
  // The expected-ID and expected-version checks against this unit.
  uint8_t expectedId = kNotJudged, expectedVersion = kNotJudged;
  std::string toolVersion;  // the program that tested
  TestedOn testedOn;
  ProductionInfo production;
};

// 1 when direction, sensor and both locks passed, else 2.
uint8_t OverallVerdict(uint8_t direction, uint8_t sensor, uint8_t lockPlus, uint8_t lockMinus);

// The rotation half's verdicts and figures, copied into the record.
void TakeRotationFigures(const RotationTest& test, OneKeyTestRecord& record);

}  // namespace vornix
