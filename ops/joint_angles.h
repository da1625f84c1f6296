#pragma once
// The three joint angles of one leg of the quadruped: angle codes of 32768 per
// turn, and the set operation that takes the servos out of MIT motor mode and
// sends the leg's joints to the servos with IDs 1, 2 and 3 (every leg uses
// the same three IDs), 10 ms apart.

#include <array>
#include <cstdint>
#include <optional>

#include "ops/op_context.h"

namespace vornix {

enum class AngleUnit { Degrees, Radians };

// The low 16 bits of the joint's code (negative angles as two's complement,
// angles beyond a turn wrapped). Nothing when the angle is so large that its
// code is not finite or beyond ±2^53.
std::optional<uint16_t> JointAngleCode(float angle, AngleUnit unit);

inline constexpr int kLegJoints = 3;
inline constexpr int kLegFirstServo = 1;  // the joints go to IDs 1, 2, 3
inline constexpr int kJointPauseMs = 10;  // after the exit frame and between joints

// The index (0..2) of the first angle that has no code, or nothing when all do.
std::optional<int> FirstBadJointAngle(const std::array<float, kLegJoints>& angles, AngleUnit unit);

// MitExitMotor to ID 0, 10 ms, then the three joints with 10 ms between them,
// the first to `firstServo`. Sends nothing when an angle has no code; false then.
// A cancel ends it between frames.
bool SetLegAngles(const OpContext& context, const std::array<float, kLegJoints>& angles, AngleUnit unit,
                  int firstServo = kLegFirstServo);

}  // namespace vornix
