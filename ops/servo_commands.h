#pragma once
// The one-frame commands on a servo, which wait for nothing: restart, motion
// and the status stream.

#include "ops/mit_command.h"
#include "ops/op_context.h"
#include "servo/commands.h"

namespace vornix {

void SendRestart(const OpContext& context, int servo);
// A stop is two frames back to back.
void SendMotion(const OpContext& context, int servo, MotionDirection direction);
// Target 0 starts or stops the stream of every servo.
void SendAnglePrint(const OpContext& context, int target, bool on);
// Simulation mode, always to every servo.
void SendSimulationMode(const OpContext& context, bool on);
// One MIT frame (motor mode, zero, setpoint) to the servo.
void SendMitBytes(const OpContext& context, int servo, const MitBytes& bytes);

}  // namespace vornix
