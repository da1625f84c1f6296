/*
 * Keeps the roster's own list in step with the front end's, recording each added servo first.
 */
#include "session/servo_roster.h"

#include <algorithm>

namespace vornix {

bool ServoRoster::IsListed(int servoId) const {
  return std::find(servos_.begin(), servos_.end(), servoId) != servos_.end();
}

void ServoRoster::AddServo(int servoId) {
  servos_.push_back(servoId);
  view_.AddServo(servoId);
}

}  // namespace vornix
