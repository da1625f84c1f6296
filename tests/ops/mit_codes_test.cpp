// The MIT command encoding and the joint angle codes, against the worked
// examples of the protocol, and the large typed values that once overflowed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ops/joint_angles.h"
#include "ops/mit_command.h"

namespace vornix {
namespace {

// Bytes the list does not name stay 0. The copy has no bounds check, so the list must not be
// longer than MitBytes.
MitBytes Bytes(std::initializer_list<uint8_t> b) {
  MitBytes out{};
  std::copy(b.begin(), b.end(), out.begin());
  return out;
}

// The defaults put three channels at the centre of their range and both gains at 0. Codes are
// truncated: half of 65535 is 32767.5 and gives 7F FF, half of 4095 is 2047.5 and gives 7FF. The
// F0 in byte 3 is the last digit of the second channel followed by the first digit of the third.
TEST(MitCommand, DefaultsEncodeAsTheWorkedExample) {
  MitChannels c = DefaultMitChannels();
  const auto bytes = EncodeMitCommand(c, true);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, Bytes({0x7F, 0xFF, 0x7F, 0xF0, 0x00, 0x00, 0x07, 0xFF}));
  EXPECT_EQ(MitCommandText(*bytes), "7f ff 7f f0 00 00 07 ff");
}

// One channel changed from the defaults, and the code it must get.
struct ChannelCase {
  const char* what;
  MitChannelIndex channel;
  // Filled in the order minimum, maximum, target.
  MitChannel value;
  uint32_t code;
};

// Undoes the packing so that a case can check one channel alone. The first code takes 16 bits and
// the other four 12 bits each, 64 in all, high digits first. Bytes 3 and 6 are therefore shared:
// the upper half ends one code and the lower half begins the next.
uint32_t CodeOf(const MitBytes& b, MitChannelIndex i) {
  switch (i) {
    case MitChannelIndex::P:
      return uint32_t(b[0]) << 8 | b[1];
    case MitChannelIndex::V:
      return uint32_t(b[2]) << 4 | b[3] >> 4;
    case MitChannelIndex::Kp:
      return uint32_t(b[3] & 0xF) << 8 | b[4];
    case MitChannelIndex::Kd:
      return uint32_t(b[5]) << 4 | b[6] >> 4;
    case MitChannelIndex::T:
      return uint32_t(b[6] & 0xF) << 8 | b[7];
  }
  // Reached only with a value outside the enumerators above; it gives the function a result on
  // every path.
  return 0;
}

TEST(MitCommand, ChannelCodes) {
  // The code is (target - minimum) / (maximum - minimum) x full scale, truncated: 250 of 0..500 is
  // 0.5 x 4095 = 2047.5, so 2047. Equal bounds give 0 instead of a division by zero. With a
  // reversed range both differences are negative and their ratio still runs from 0 to 1: for
  // 10..-10, the target -10 gives -20 / -20 = 1, so 4095.
  const ChannelCase cases[] = {
      {"KD at its maximum", MitChannelIndex::Kd, {0, 100, 100}, 0xFFF},
      {"KD above its maximum is clamped", MitChannelIndex::Kd, {0, 100, 150}, 0xFFF},
      {"equal minimum and maximum", MitChannelIndex::V, {7, 7, 3}, 0},
      {"KP midway", MitChannelIndex::Kp, {0, 500, 250}, 2047},
      {"T below its minimum", MitChannelIndex::T, {-30, 30, -31}, 0},
      {"reversed range: x within [max, min]", MitChannelIndex::V, {10, -10, 10}, 0},
      {"reversed range, the other end", MitChannelIndex::V, {10, -10, -10}, 4095},
      // (x - min) x 65535 overflows a float: the code comes from the same formula in double.
      {"huge range, target at the top", MitChannelIndex::P, {-1e34f, 1e34f, 1e34f}, 65535},
      {"huge range, target at the centre", MitChannelIndex::P, {-1e34f, 1e34f, 0}, 32767},
      {"range wider than a float holds", MitChannelIndex::Kp, {-3e38f, 3e38f, 3e38f}, 4095},
  };
  for (const ChannelCase& c : cases) {
    MitChannels channels = DefaultMitChannels();
    Channel(channels, c.channel) = c.value;
    // The limit is off here, as it would pull the 1e34 position targets down to 2 pi and hide the
    // overflow cases.
    const auto bytes = EncodeMitCommand(channels, false);
    ASSERT_TRUE(bytes) << c.what;
    EXPECT_EQ(CodeOf(*bytes, c.channel), c.code) << c.what;
  }
}

TEST(MitCommand, TwoPiLimitClampsThePositionTargetAndWritesItBack) {
  MitChannels c = DefaultMitChannels();
  Channel(c, MitChannelIndex::P).target = 10;
  MitChannels same = DefaultMitChannels();
  Channel(same, MitChannelIndex::P).target = 6.2831853f;
  // Encoding changes its argument: c comes back with the clamped target, which the next line
  // reads.
  EXPECT_EQ(EncodeMitCommand(c, true), EncodeMitCommand(same, true));
  EXPECT_EQ(Channel(c, MitChannelIndex::P).target, 6.2831853f);
  Channel(c, MitChannelIndex::P).target = -10;
  EncodeMitCommand(c, true);
  EXPECT_EQ(Channel(c, MitChannelIndex::P).target, -6.2831853f);
  // 10 is above 2 pi but inside the default position range, so nothing except the limit could
  // change it.
  Channel(c, MitChannelIndex::P).target = 10;
  EncodeMitCommand(c, false);
  EXPECT_EQ(Channel(c, MitChannelIndex::P).target, 10) << "without the limit the target stays";
}

// The bounds have to be put right before the target is clamped. For {5, 1, 0} the maximum becomes
// minimum + 1 = 6, and only then is the target 0 raised to 5.
TEST(MitCommand, NormalizeRaisesAnInvertedMaximumAndClampsTargets) {
  MitChannels c = DefaultMitChannels();
  Channel(c, MitChannelIndex::P) = {5, 1, 0};
  Channel(c, MitChannelIndex::V).target = 99;
  NormalizeMitChannels(c);
  EXPECT_EQ(Channel(c, MitChannelIndex::P).minimum, 5);
  EXPECT_EQ(Channel(c, MitChannelIndex::P).maximum, 6);
  EXPECT_EQ(Channel(c, MitChannelIndex::P).target, 5);
  EXPECT_EQ(Channel(c, MitChannelIndex::V).target, 30);
}

TEST(MitCommand, NotANumberNeverReachesTheFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < kMitChannels; ++i) {
    for (int part = 0; part < 3; ++part) {
      // Fresh defaults on each pass, so exactly one field is not a number and a refusal can be
      // traced to it.
      MitChannels c = DefaultMitChannels();
      float* fields[] = {&c[i].minimum, &c[i].maximum, &c[i].target};
      *fields[part] = nan;
      EXPECT_FALSE(EncodeMitCommand(c, false)) << "channel " << i << " part " << part;
    }
  }
  MitChannels infinite = DefaultMitChannels();
  Channel(infinite, MitChannelIndex::V).minimum = -std::numeric_limits<float>::infinity();
  EXPECT_FALSE(EncodeMitCommand(infinite, false)) << "an infinite bound gives no code";
}

TEST(MitCommand, PositionCodes) {
  const struct {
    float position;
    uint16_t code;
  } cases[] = {{3.14159f, 16383}, {-3.14159f, uint16_t(-16383)}, {1.0f, 5215}, {0, 0}, {12.56637f, uint16_t(65533)}};
  for (const auto& c : cases) {
    ASSERT_TRUE(MitPositionCode(c.position)) << c.position;
    EXPECT_EQ(*MitPositionCode(c.position), c.code) << c.position;
  }
  // The two position frames order their bytes differently. Here 16383 = 0x3FFF stands high byte
  // first in the last two bytes.
  EXPECT_EQ(MitExpectedPositionBytes(16383), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0xFF}));
  // -16383 is 0xC001 and stands low byte first, 01 C0, ahead of the closing FE.
  EXPECT_EQ(MitForcedPositionBytes(uint16_t(-16383)), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xC0, 0xFE}));
  EXPECT_FALSE(MitPositionCode(1e36f)) << "x 32767 overflows a float";
  EXPECT_FALSE(MitPositionCode(1e13f)) << "a code beyond 2^53";
  EXPECT_FALSE(MitPositionCode(std::numeric_limits<float>::quiet_NaN()));
}

TEST(MitCommand, SpecialFramesAndAddressing) {
  EXPECT_EQ(MitEnterMotorBytes(), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}));
  EXPECT_EQ(MitExitMotorBytes(), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD}));
  // The identifier is stored low byte first, so 0x0203 puts 03 in id[0].
  const CanFrame f = MitFrame(0x0203, MitExitMotorBytes());
  EXPECT_EQ(f.id[0], 0x03);
  EXPECT_EQ(f.id[1], 0x02);
  EXPECT_EQ(f.format, kStandardFormat);
  EXPECT_EQ(f.length, 8);
}

// In degrees the code is angle x 32768 / 360, truncated, low 16 bits kept: 15 gives 1365.3, so
// 0x0555, and -15 gives -1365 = 0xFAAB. Two full turns, 720, come to 65536 and wrap to 0.
TEST(JointAngles, Codes) {
  const struct {
    float angle;
    AngleUnit unit;
    uint16_t code;
  } cases[] = {
      {-15, AngleUnit::Degrees, 0xFAAB},  {720, AngleUnit::Degrees, 0x0000},      {400, AngleUnit::Degrees, 0x8E38},
      {15, AngleUnit::Degrees, 0x0555},   {318, AngleUnit::Degrees, 0x7111},      {-180, AngleUnit::Degrees, 0xC000},
      {-318, AngleUnit::Degrees, 0x8EEF}, {3.14159f, AngleUnit::Radians, 0x3FFF}, {1.0f, AngleUnit::Radians, 5215},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(JointAngleCode(c.angle, c.unit)) << c.angle;
    EXPECT_EQ(*JointAngleCode(c.angle, c.unit), c.code) << c.angle;
  }
}

TEST(JointAngles, LargeAnglesWrapWithoutOverflowOrAreRefused) {
  // 1e9 degrees: trunc(1e9 x 32768 / 360) in single precision is 91022221312, low 16 bits 0xE000.
  ASSERT_TRUE(JointAngleCode(1e9f, AngleUnit::Degrees));
  EXPECT_EQ(*JointAngleCode(1e9f, AngleUnit::Degrees), 0xE000);
  ASSERT_TRUE(JointAngleCode(-1e9f, AngleUnit::Degrees));
  // The negative of the code above in 16 bits: 0x10000 - 0xE000 = 0x2000.
  EXPECT_EQ(*JointAngleCode(-1e9f, AngleUnit::Degrees), 0x2000);
  EXPECT_FALSE(JointAngleCode(1e20f, AngleUnit::Degrees)) << "beyond 2^53: once a 64-bit overflow";
  EXPECT_FALSE(JointAngleCode(1e35f, AngleUnit::Degrees)) << "x 32768 is infinite in single precision";
  EXPECT_FALSE(JointAngleCode(-1e35f, AngleUnit::Radians));
  EXPECT_FALSE(JointAngleCode(std::numeric_limits<float>::infinity(), AngleUnit::Degrees));
  // The result is a zero-based index, and the first of two bad angles is the one named. Index 0 is
  // a valid answer, so "none" has to be nullopt.
  EXPECT_EQ(FirstBadJointAngle({0, 1e20f, 1e30f}, AngleUnit::Degrees), 1);
  EXPECT_EQ(FirstBadJointAngle({0, 1, 2}, AngleUnit::Degrees), std::nullopt);
}

}  // namespace
}  // namespace vornix
