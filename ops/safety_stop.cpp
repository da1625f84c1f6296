#include "ops/safety_stop.h"

#include "ops/servo_commands.h"
#include "servo/frames.h"

namespace vornix {

void SendSafetyStop(const OpContext& context, const ServoActivity& activity) {
  if (activity.turning) SendMotion(context, activity.servo, MotionDirection::Stopped);
  if (activity.streamTarget) SendAnglePrint(context, *activity.streamTarget, false);
}

void StopAll(const OpContext& context, const std::vector<int>& servos) {
  for (int servo : servos) {
    SendMotion(context, servo, MotionDirection::Stopped);
    SendAnglePrint(context, servo, false);
  }
  SendAnglePrint(context, kAllServos, false);
}

}  // namespace vornix
