#include "sim/motion_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vornix::sim {
namespace {

constexpr double kSpinUpSeconds = 0.010;  // time constant when the speed rises
constexpr double kCoastSeconds = 0.020;   // time constant when it falls: a short coast

double Wrap(double counts) {
  double r = std::fmod(counts, 4096.0);
  return r < 0 ? r + 4096.0 : r;
}

// Shortest signed way from `from` to `to`, in counts.
double ShortWay(double from, double to) {
  double d = Wrap(to - from);
  return d >= 2048.0 ? d - 4096.0 : d;
}

int Clamp12Signed(double v) { return int(std::clamp(std::lround(v), -2048L, 2047L)); }

}  // namespace

void MotionModel::AdvanceTo(int64_t nowUs) {
  if (stopDueUs_ >= 0 && nowUs >= stopDueUs_) {
    Advance(stopDueUs_);
    stopDueUs_ = -1;
    targetVelocity_ = 0;
  }
  Advance(nowUs);
}

void MotionModel::Advance(int64_t nowUs) {
  if (lastUs_ < 0 || nowUs <= lastUs_) {
    if (lastUs_ < 0) lastUs_ = nowUs;
    return;
  }
  const double dt = double(nowUs - lastUs_) * 1e-6;
  lastUs_ = nowUs;
  if (mode_ == Mode::kLocked) {
    const double error = ShortWay(position_, lockTarget_);
    const double reach = kLockCountsPerSecond * dt;
    const double step = std::clamp(error, -reach, reach);
    position_ = std::abs(error) <= reach ? lockTarget_ : Wrap(position_ + step);
    velocity_ = step / dt;
    return;
  }
  // Exact solution of v' = (target - v) / tau over dt.
  const double tau = std::abs(targetVelocity_) >= std::abs(velocity_) ? kSpinUpSeconds : kCoastSeconds;
  const double decay = std::exp(-dt / tau);
  position_ += targetVelocity_ * dt + (velocity_ - targetVelocity_) * tau * (1.0 - decay);
  velocity_ = targetVelocity_ + (velocity_ - targetVelocity_) * decay;
  position_ = Wrap(position_);
}

void MotionModel::SetSpeed(int speedUnits, int64_t nowUs) {
  if (faults_.noMotion) return;
  if (speedUnits == 0 && faults_.ignoreStop && mode_ == Mode::kTurning) return;
  if (speedUnits == 0 && faults_.coastMs > 0 && mode_ == Mode::kTurning && targetVelocity_ != 0) {
    stopDueUs_ = nowUs + int64_t(faults_.coastMs) * 1000;  // it coasts on at speed, then stops
    return;
  }
  stopDueUs_ = -1;
  SetVelocityCountsPerSecond(speedUnits * kCountsPerSecondPerSpeedUnit);
}

void MotionModel::SetVelocityCountsPerSecond(double countsPerSecond) {
  mode_ = Mode::kTurning;
  targetVelocity_ = faults_.reversed ? -countsPerSecond : countsPerSecond;
}

void MotionModel::LockTo(int angleCounts) {
  mode_ = Mode::kLocked;
  stopDueUs_ = -1;
  const int sideOffset = angleCounts > 0 ? faults_.lockOffsetPlus : angleCounts < 0 ? faults_.lockOffsetMinus : 0;
  lockTarget_ = Wrap(double(angleCounts + faults_.lockOffset + sideOffset));
}

void MotionModel::Halt() {
  mode_ = Mode::kTurning;
  stopDueUs_ = -1;
  velocity_ = targetVelocity_ = 0;
}

void MotionModel::SetReading(int counts) {
  position_ = Wrap(double(counts));
  if (mode_ == Mode::kLocked) lockTarget_ = position_;
}

uint16_t MotionModel::SensorPosition() const {
  double reading = position_;
  const int way = faults_.sensorDistortionDirection;
  const bool shows = way == 0 || (way == 1 && velocity_ > 0) || (way == 2 && velocity_ < 0);
  if (faults_.sensorDistortion != 0 && shows)
    reading += faults_.sensorDistortion * std::sin(2.0 * std::numbers::pi * Wrap(position_) / 4096.0);
  return uint16_t(std::lround(Wrap(reading)) & 0xFFF);
}

int MotionModel::SignedAngle() const {
  const int p = SensorPosition();
  return p > 2047 ? p - 4096 : p;
}

int MotionModel::VelocityField() const { return Clamp12Signed(velocity_ / kCountsPerSecondPerSpeedUnit); }

int MotionModel::CurrentField() const {
  if (mode_ == Mode::kLocked) return Clamp12Signed(ShortWay(position_, lockTarget_) * 2.0 + 40.0);
  return Clamp12Signed((targetVelocity_ - velocity_) / 20.0 + velocity_ / 60.0);
}

int MotionModel::ForceField() const {
  if (mode_ != Mode::kLocked) return 0;
  return int(std::min(4095.0, 200.0 + std::abs(ShortWay(position_, lockTarget_))));
}

}  // namespace vornix::sim
