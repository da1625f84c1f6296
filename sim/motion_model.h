#pragma once
// How a servo's shaft moves: turning at a commanded speed (speeding up and
// coasting down with short time constants), or driven to a locked position.
// The position is kept in counts, 4096 per revolution; what the servo reports
// is its 12-bit sensor reading of it.

#include <cstdint>

#include "sim/servo_config.h"

namespace vornix::sim {

class MotionModel {
 public:
  // Speed commands are in servo units: 500 turns one revolution in about
  // 0.45 s, so a 1 kHz status stream shows 400 to 500 frames per turn.
  static constexpr double kCountsPerSecondPerSpeedUnit = 18.0;
  static constexpr double kLockCountsPerSecond = 6000.0;

  explicit MotionModel(const ServoFaults& faults) : faults_(faults) {}

  void AdvanceTo(int64_t nowUs);

  // 0 stops, coasting (unless the faults say otherwise); `nowUs` is when the command came.
  void SetSpeed(int speedUnits, int64_t nowUs);
  void SetVelocityCountsPerSecond(double countsPerSecond);
  // Drives the shaft the short way round to a signed angle in counts, where
  // it stays until the next motion command.
  void LockTo(int angleCounts);
  // Stops at once (a restart).
  void Halt();
  // Makes the current reading equal to `counts` (a position set from outside).
  void SetReading(int counts);

  uint16_t SensorPosition() const;  // 0..4095
  int SignedAngle() const;          // -2048..2047
  int VelocityField() const;        // in speed units, -2048..2047
  int CurrentField() const;         // -2048..2047
  int ForceField() const;           // 0..4095

 private:
  enum class Mode { kTurning, kLocked };
  void Advance(int64_t nowUs);
  const ServoFaults& faults_;
  Mode mode_ = Mode::kTurning;
  int64_t lastUs_ = -1;
  double position_ = 0;  // counts, not wrapped
  double velocity_ = 0;  // counts per second
  double targetVelocity_ = 0;
  double lockTarget_ = 0;
  int64_t stopDueUs_ = -1;  // a stop that takes effect only then (coast fault)
};

}  // namespace vornix::sim
