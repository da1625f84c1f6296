/*
 * Turns a leg's joint angles into 16-bit codes and sends them in servo order. SetLegAngles first
 * runs FirstBadJointAngle over the array, so one bad angle leaves the bus untouched. The exit
 * frame goes out before the joints.
 */
#include "ops/joint_angles.h"

#include "ops/exact_code.h"
#include "ops/mit_command.h"
#include "servo/commands.h"

namespace vornix {
namespace {
constexpr float kCodesPerTurn = 32768.0f;
constexpr float kDegreesPerTurn = 360.0f;
constexpr double kRadiansPerTurn = 6.2831853;
constexpr int kBroadcast = 0;
}  // namespace

std::optional<uint16_t> JointAngleCode(float angle, AngleUnit unit) {
  const float codes = angle * kCodesPerTurn;
  std::optional<int64_t> code;
  // The division comes last in both units: 90 degrees gives 2949120 / 360 = 8192, and -90 gives
  // -8192, sent as 0xE000.
  if (unit == AngleUnit::Radians)
    code = TruncatedCode(double(codes) / kRadiansPerTurn, double(angle) * kCodesPerTurn / kRadiansPerTurn);
  else
    code = TruncatedCode(codes / kDegreesPerTurn, double(angle) * kCodesPerTurn / kDegreesPerTurn);
  if (!code) return std::nullopt;
  return Low16(*code);
}

std::optional<int> FirstBadJointAngle(const std::array<float, kLegJoints>& angles, AngleUnit unit) {
  for (int k = 0; k < kLegJoints; ++k)
    if (!JointAngleCode(angles[k], unit)) return k;
  return std::nullopt;
}

bool SetLegAngles(const OpContext& context, const std::array<float, kLegJoints>& angles, AngleUnit unit,
                  int firstServo) {
  if (FirstBadJointAngle(angles, unit)) return false;
  context.bus.SendFrame(MitFrame(kBroadcast, MitExitMotorBytes()));
  // A cancel still returns true: false means that an angle had no code, not that joints were left
  // out.
  if (!context.Sleep(kJointPauseMs)) return true;
  for (int k = 0; k < kLegJoints; ++k) {
    context.bus.SendFrame(JointAngle(firstServo + k, int16_t(*JointAngleCode(angles[k], unit))));
    if (k + 1 < kLegJoints && !context.Sleep(kJointPauseMs)) break;
  }
  return true;
}

}  // namespace vornix
