#pragma once
// The MIT command protocol of the motor test: the motion command that packs a
// position, velocity, stiffness, damping and torque setpoint into 8 bytes,
// each scaled over its own range, and the four special frames. The arithmetic
// is single precision as the servos' reference tool does it; codes that the
// single-precision form cannot give (an overflow) are worked out in double,
// and a value whose code is not finite is refused rather than sent.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "transport/frame.h"

namespace vornix {

struct MitChannel {
  float minimum = 0, maximum = 0, target = 0;
};

// The channels in the order the dialog works through them.
enum class MitChannelIndex : int { P = 0, V, T, Kp, Kd };
inline constexpr int kMitChannels = 5;
using MitChannels = std::array<MitChannel, kMitChannels>;

inline MitChannel& Channel(MitChannels& c, MitChannelIndex i) { return c[size_t(i)]; }
inline const MitChannel& Channel(const MitChannels& c, MitChannelIndex i) { return c[size_t(i)]; }

// P −12.56637..12.56637 rad, V and T −30..30, KP 0..500, KD 0..100, targets 0.
MitChannels DefaultMitChannels();

using MitBytes = std::array<uint8_t, 8>;

// Before a motion command from the dialog: a minimum above its maximum makes
// the maximum minimum + 1; every target is clamped into its range.
void NormalizeMitChannels(MitChannels& channels);

// The motion command's 8 bytes. With `twoPiLimit` the position target is first
// clamped into ±6.2831853 and written back. Nothing when a target or a bound
// is not a number (NaN): such a value must not reach a servo.
std::optional<MitBytes> EncodeMitCommand(MitChannels& channels, bool twoPiLimit);

// The position code of the two position frames: 32767 counts per turn, low 16
// bits sent. Nothing when the value is so large that its code is not finite
// or beyond ±2^53 (it cannot be told apart from another value).
std::optional<uint16_t> MitPositionCode(float position);

MitBytes MitEnterMotorBytes();
MitBytes MitExitMotorBytes();
MitBytes MitExpectedPositionBytes(uint16_t positionCode);
MitBytes MitForcedPositionBytes(uint16_t positionCode);

// Every MIT frame is a standard frame of 8 bytes to the servo.
CanFrame MitFrame(int servo, const MitBytes& bytes);

// "7f ff 7f f0 00 00 07 ff", as the dialog shows the last frame sent.
std::string MitCommandText(const MitBytes& bytes);

}  // namespace vornix
