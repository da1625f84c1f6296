/*
 * Scales setpoints to integer codes and lays them out as the 8 bytes of a frame. ChannelCode does
 * the scaling for the motion command, while MitPositionCode scales the position for the frames
 * built by PositionFrame. An input without a code comes back as nothing, and the caller has to
 * check for that before wrapping the bytes with MitFrame.
 */
#include "ops/mit_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ops/exact_code.h"
#include "servo/frames.h"

namespace vornix {
namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kPositionScale = 65535.0f;  // 16-bit P
constexpr float kNarrowScale = 4095.0f;     // 12-bit V, T, KP, KD
constexpr double kCountsPerTurn = 32767.0;  // position frames
constexpr double kTurn = 6.2831853;

// One channel's code: the target clamped into the range, scaled over it.
std::optional<uint32_t> ChannelCode(const MitChannel& c, float scale) {
  if (std::isnan(c.minimum) || std::isnan(c.maximum) || std::isnan(c.target)) return std::nullopt;
  // A range of zero width would divide by zero below.
  if (c.minimum == c.maximum) return 0u;
  // std::clamp needs ordered bounds, but the scaling keeps the original minimum, so a reversed
  // range still maps its minimum to 0.
  const float lower = std::min(c.minimum, c.maximum);
  const float upper = std::max(c.minimum, c.maximum);
  const float x = std::clamp(c.target, lower, upper);
  // Target 0 in P's default range gives 12.56637 * 65535 / 25.13274 = 32767.5, cut to 0x7FFF.
  const float single = (x - c.minimum) * scale / (c.maximum - c.minimum);
  const double precise = (double(x) - c.minimum) * scale / (double(c.maximum) - c.minimum);
  const std::optional<int64_t> code = TruncatedCode(single, precise);
  if (!code) return std::nullopt;
  return uint32_t(std::clamp<int64_t>(*code, 0, int64_t(scale)));
}

// The code goes low byte first here, whereas the motion command sends P high byte first.
MitBytes PositionFrame(uint16_t code, uint8_t last) {
  return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, uint8_t(code), uint8_t(code >> 8), last};
}

}  // namespace

MitChannels DefaultMitChannels() {
  MitChannels c;
  Channel(c, MitChannelIndex::P) = {-12.56637f, 12.56637f, 0};
  Channel(c, MitChannelIndex::V) = {-30, 30, 0};
  Channel(c, MitChannelIndex::T) = {-30, 30, 0};
  Channel(c, MitChannelIndex::Kp) = {0, 500, 0};
  Channel(c, MitChannelIndex::Kd) = {0, 100, 0};
  return c;
}

void NormalizeMitChannels(MitChannels& channels) {
  for (MitChannel& c : channels)
    if (c.minimum > c.maximum) c.maximum = c.minimum + 1.0f;
  // A NaN maximum slips through the loop above because the comparison is false; std::max then
  // yields the minimum, which keeps the clamp's bounds in order.
  for (MitChannel& c : channels) c.target = std::clamp(c.target, c.minimum, std::max(c.minimum, c.maximum));
}

std::optional<MitBytes> EncodeMitCommand(MitChannels& channels, bool twoPiLimit) {
  float& position = Channel(channels, MitChannelIndex::P).target;
  if (twoPiLimit) {
    if (position > kTwoPi) position = kTwoPi;
    if (position < -kTwoPi) position = -kTwoPi;
  }
  const auto p = ChannelCode(Channel(channels, MitChannelIndex::P), kPositionScale);
  const auto v = ChannelCode(Channel(channels, MitChannelIndex::V), kNarrowScale);
  const auto kp = ChannelCode(Channel(channels, MitChannelIndex::Kp), kNarrowScale);
  const auto kd = ChannelCode(Channel(channels, MitChannelIndex::Kd), kNarrowScale);
  const auto t = ChannelCode(Channel(channels, MitChannelIndex::T), kNarrowScale);
  if (!p || !v || !kp || !kd || !t) return std::nullopt;
  // The 12-bit codes share bytes: V 0x7FF leaves as 0x7F and the high half of the next byte, 0xF0,
  // whose low half takes KP's top four bits.
  return MitBytes{uint8_t(*p >> 8),
                  uint8_t(*p),
                  uint8_t(*v >> 4),
                  uint8_t((*v & 0xF) << 4 | *kp >> 8),
                  uint8_t(*kp),
                  uint8_t(*kd >> 4),
                  uint8_t((*kd & 0xF) << 4 | *t >> 8),
                  uint8_t(*t)};
}

std::optional<uint16_t> MitPositionCode(float position) {
  const float counts = position * float(kCountsPerTurn);
  // Half a turn gives 16383.5, cut to 16383; minus half a turn gives -16383, whose low 16 bits are
  // 0xC001.
  const std::optional<int64_t> code = TruncatedCode(double(counts) / kTurn, double(position) * kCountsPerTurn / kTurn);
  if (!code) return std::nullopt;
  return Low16(*code);
}

MitBytes MitEnterMotorBytes() { return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}; }
MitBytes MitExitMotorBytes() { return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD}; }
MitBytes MitExpectedPositionBytes(uint16_t positionCode) { return PositionFrame(positionCode, 0xFF); }
MitBytes MitForcedPositionBytes(uint16_t positionCode) { return PositionFrame(positionCode, 0xFE); }

CanFrame MitFrame(int servo, const MitBytes& bytes) {
  CanFrame frame = CommandFrame(servo, std::span<const uint8_t>(bytes));
  frame.id[1] = uint8_t(servo >> 8);
  return frame;
}

std::string MitCommandText(const MitBytes& b) {
  char text[32];
  std::snprintf(text, sizeof text, "%02x %02x %02x %02x %02x %02x %02x %02x", b[0], b[1], b[2], b[3], b[4], b[5], b[6],
                b[7]);
  return text;
}

}  // namespace vornix
