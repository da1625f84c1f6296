#include "ops/servo_commands.h"

#include "servo/commands.h"

namespace vornix {

void SendRestart(const OpContext& context, int servo) { context.bus.SendFrame(Restart(servo)); }

void SendMotion(const OpContext& context, int servo, MotionDirection direction) {
  FrameBus& bus = context.bus;
  switch (direction) {
    case MotionDirection::Forward:
      bus.SendFrame(SpeedForward(servo));
      break;
    case MotionDirection::Reverse:
      bus.SendFrame(SpeedReverse(servo));
      break;
    case MotionDirection::Stopped:
      bus.SendFrame(SpeedStopFirst(servo));
      bus.SendFrame(SpeedStop(servo));
      break;
  }
}

void SendAnglePrint(const OpContext& context, int target, bool on) {
  context.bus.SendFrame(on ? AnglePrintStart(target) : AnglePrintStop(target));
}

void SendSimulationMode(const OpContext& context, bool on) { context.bus.SendFrame(SimulationMode(on)); }

void SendMitBytes(const OpContext& context, int servo, const MitBytes& bytes) {
  context.bus.SendFrame(MitFrame(servo, bytes));
}

}  // namespace vornix
