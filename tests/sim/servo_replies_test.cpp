// The servo's answers to each command, against the bytes of the protocol.
#include <gtest/gtest.h>

#include <random>

#include "tests/sim/servo_test_support.h"

namespace vornix::sim::test {
namespace {

using B = std::vector<uint8_t>;

// Every test but those that overwrite a field relies on these values: ID 5, factory ID 1, and the
// two four-byte codes that the exchanges below must repeat byte for byte. Register 1, sub 0 starts
// as 12 34, which the factory restore has to bring back.
ServoConfig Servo5(std::string identity = "1.0.2") {
  ServoConfig c;
  c.id = 5;
  c.factoryId = 1;
  c.identity = std::move(identity);
  c.idCode = {0x11, 0x22, 0x33, 0x44};
  c.factoryCode = {0xA1, 0xB2, 0xC3, 0xD4};
  c.registers[{1, 0}] = {0x12, 0x34};
  return c;
}

// Byte 1 holds the segment number, with bit 7 set on the last one: twelve characters give 00, then
// 81, with no empty third segment. Short text is filled up with zeros, and an empty text still
// gets one segment, so a tool waiting for bit 7 gets its end mark.
TEST(ServoDeviceInfo, SegmentsCarryTheIdentityTextSixBytesAtATime) {
  struct Case {
    std::string identity;
    std::vector<B> expected;
  } cases[] = {
      // The worked example of a single final segment.
      {"1.0.2", {{0xF0, 0x80, 0x31, 0x2E, 0x30, 0x2E, 0x32, 0x00}}},
      {"ABCDEFGHIJKL", {{0xF0, 0x00, 'A', 'B', 'C', 'D', 'E', 'F'}, {0xF0, 0x81, 'G', 'H', 'I', 'J', 'K', 'L'}}},
      {"", {{0xF0, 0x80, 0, 0, 0, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    HandDrivenServo bench(Servo5(c.identity));
    const auto replies = bench.Send(Command(5, {0xF0}));
    ASSERT_EQ(replies.size(), c.expected.size()) << c.identity;
    for (size_t k = 0; k < replies.size(); ++k) {
      EXPECT_EQ(replies[k].Identifier(), 5u);
      EXPECT_EQ(Bytes(replies[k]), c.expected[k]) << c.identity << " segment " << k;
    }
  }
}

// The identity has twelve characters, so the override has text to replace: the four version bytes
// take the place of "-J60" in the first segment, while "VX" before them stays. The segment count
// is still two.
TEST(ServoDeviceInfo, VersionBytesAreDataBytesFourToSevenOfTheFirstSegment) {
  ServoConfig c = Servo5("VX-J60 joint");
  c.versionOverride = true;
  c.version = {0x01, 0x00, 0x02, 0x03};
  HandDrivenServo bench(c);
  const auto replies = bench.Send(Command(5, {0xF0}));
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(Bytes(replies[0]), (B{0xF0, 0x00, 'V', 'X', 0x01, 0x00, 0x02, 0x03}));
}

TEST(ServoIdChange, RequestHandsOutTheCodeAndConfirmMovesTheServo) {
  HandDrivenServo bench(Servo5());
  // Two bytes ask for the code; the confirm is the same opcode and new ID followed by the four
  // code bytes. Neither refused confirm below ends the exchange, because the last one succeeds
  // without a new request.
  const auto code = bench.Send(Command(5, {0xE9, 0x07}));
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(Bytes(code[0]), (B{0xE9, 0x07, 0x11, 0x22, 0x33, 0x44}));

  EXPECT_TRUE(bench.Send(Command(5, {0xE9, 0x07, 0x11, 0x22, 0x33, 0x45})).empty()) << "wrong code";
  EXPECT_EQ(bench.servo->Id(), 5);
  EXPECT_TRUE(bench.Send(Command(5, {0xE9, 0xFF, 0x11, 0x22, 0x33, 0x44})).empty()) << "255 is no servo ID";
  EXPECT_EQ(bench.servo->Id(), 5);

  const auto moved = bench.Send(Command(5, {0xE9, 0x07, 0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(bench.servo->Id(), 7);
  ASSERT_EQ(moved.size(), 1u) << "the tool learns the new ID from this answer";
  EXPECT_EQ(moved[0].Identifier(), 7u);
  EXPECT_EQ(Bytes(moved[0]), (B{0xE9, 0x07}));
  // The old ID must fall silent as well, or the servo would answer at both 5 and 7.
  EXPECT_TRUE(bench.Send(Command(5, {0xF0})).empty());
  const auto info = bench.Send(Command(7, {0xF0}));
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info[0].Identifier(), 7u);
}

TEST(ServoFactorySettings, CodeExchangeThenRestoreOrSave) {
  HandDrivenServo bench(Servo5());
  EXPECT_TRUE(bench.Send(Command(5, {0xEA})).empty()) << "no code before the prepare frame";
  // The prepare frame has to come before EA, which got no answer without it just above.
  bench.Send(Command(5, {0x83, 0x01}));
  const auto code = bench.Send(Command(5, {0xEA}));
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(Bytes(code[0]), (B{0xEA, 0x00, 0xA1, 0xB2, 0xC3, 0xD4}));

  EXPECT_TRUE(bench.Send(Command(5, {0xEA, 0xA1, 0xB2, 0xC3, 0x00})).empty()) << "wrong code";
  // Changes the register before the restore. Without this write the later check for 12 34 would
  // pass even if the restore left the registers alone.
  bench.Send(RegisterFrame(RegisterIdentifier(5, true, 1, 0), {0x99}));
  const auto done = bench.Send(Command(5, {0xEA, 0xA1, 0xB2, 0xC3, 0xD4}));
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(Bytes(done[0]), (B{0xEA, 0x01}));
  EXPECT_EQ(done[0].Identifier(), 1u) << "answers from its factory ID";
  EXPECT_EQ(bench.servo->Id(), 1);
  EXPECT_EQ(*bench.servo->Register(1, 0), (B{0x12, 0x34}));

  // Save: the current ID becomes the factory ID.
  bench.Send(Command(1, {0xE9, 0x09}));
  // The restore moved the servo to ID 1, so this exchange is addressed there; from the next frame
  // on it listens at 9.
  bench.Send(Command(1, {0xE9, 0x09, 0x11, 0x22, 0x33, 0x44}));
  bench.Send(Command(9, {0x83, 0x01}));
  bench.Send(Command(9, {0xEA}));
  // The extra 01 after the code makes this a save. The same frame without it is a restore, as sent
  // last in this test, and each of the two gets its own prepare frame and code request first.
  const auto saved = bench.Send(Command(9, {0xEA, 0xA1, 0xB2, 0xC3, 0xD4, 0x01}));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].Identifier(), 9u);
  bench.Send(Command(9, {0x83, 0x01}));
  bench.Send(Command(9, {0xEA}));
  bench.Send(Command(9, {0xEA, 0xA1, 0xB2, 0xC3, 0xD4}));
  // The configuration began with factory ID 1, so a save that had not taken effect would show here
  // as 1.
  EXPECT_EQ(bench.servo->Id(), 9) << "restored to the saved factory ID";
}

// The angle is a signed 12-bit value in the upper bits of bytes 1 and 2, low byte first. Going
// through int16_t puts its sign bit in place before the shift drops the four low bits: 0x8170 is
// -32400, which gives -2025.
int AngleOf(const CanFrame& reply) { return int16_t(reply.data[1] | reply.data[2] << 8) >> 4; }

TEST(ServoPositionLock, LockFramesSettleNearPlusAndMinus178Degrees) {
  struct Case {
    B lock;
    int offset;
    int expected;
  } cases[] = {
      {{0xA1, 0x00, 0x01, 0xE8, 0x09}, 0, 2025},
      {{0xA1, 0x00, 0x0F, 0xE8, 0x09}, 0, -2025},
      {{0xA1, 0x00, 0x01, 0xE8, 0x09}, 30, -2041},  // 2055 is past the signed range
      {{0xA1, 0x00, 0x0F, 0xE8, 0x09}, -14, -2039},
  };
  // One turn is 4096 codes, so 2025 is about 178 degrees. The offset is added and the sum wraps:
  // 2025 + 30 = 2055, less 4096 is -2041, while -2025 - 14 = -2039 needs no wrap.
  for (const auto& c : cases) {
    ServoConfig config = Servo5();
    config.faults.lockOffset = c.offset;
    HandDrivenServo bench(config);
    CanFrame lock;
    lock.id[0] = 5;
    lock.length = uint8_t(c.lock.size());
    std::copy(c.lock.begin(), c.lock.end(), lock.data.begin());
    bench.Send(lock);
    // Two simulated seconds let the joint come to rest; the angle read next is that of the settled
    // joint, not of one still moving.
    bench.Wait(2000000);
    const auto reply = bench.Send(Command(5, {0x4F, 0x00, 0x00}));
    ASSERT_EQ(reply.size(), 1u);
    ASSERT_EQ(reply[0].length, 8);
    EXPECT_EQ(reply[0].data[0], 0x38);
    EXPECT_EQ(AngleOf(reply[0]), c.expected) << "offset " << c.offset;
  }
}

TEST(ServoRegisters, ReadAnswersWithTheSameIdentifierWriteStores) {
  HandDrivenServo bench(Servo5());
  // Spelled out instead of built by the helper: servo 5 in the low seven bits, bit 7 clear for a
  // read, bit 8 set, register 1 from bit 16 and sub 0 from bit 24.
  const auto read = bench.Send(RegisterFrame(0x00010105, {}));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].format, kExtendedFormat);
  EXPECT_EQ(read[0].Identifier(), 0x00010105u);
  EXPECT_EQ(Bytes(read[0]), (B{0x12, 0x34}));

  // Register 44, sub 1 is not in the configuration, so the write has to create it. A write gets no
  // answer; the read after it is the proof.
  EXPECT_TRUE(bench.Send(RegisterFrame(RegisterIdentifier(5, true, 44, 1), {1, 2, 3, 4})).empty());
  const auto back = bench.Send(RegisterFrame(RegisterIdentifier(5, false, 44, 1), {}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Bytes(back[0]), (B{1, 2, 3, 4}));

  EXPECT_TRUE(bench.Send(RegisterFrame(RegisterIdentifier(5, false, 77, 0), {})).empty()) << "no such register";
  EXPECT_TRUE(bench.Send(RegisterFrame(0x00010006, {})).empty()) << "bit 8 clear: not a register frame";
  EXPECT_TRUE(bench.Send(RegisterFrame(RegisterIdentifier(6, false, 1, 0), {})).empty()) << "another servo";

  // Action targets: register 20, sub 0, as the action rows send them.
  const B targets{0xA1, 0x64, 0x00, 0x88, 0x13, 0xD0, 0x07};
  bench.Send(RegisterFrame(0x00140185, targets));
  // Must stop the test on null, since the next line dereferences the pointer.
  ASSERT_NE(bench.servo->Register(20, 0), nullptr);
  EXPECT_EQ(*bench.servo->Register(20, 0), targets);
}

TEST(ServoRegisters, ServoAbove127AnswersToItsLowSevenBits) {
  ServoConfig c = Servo5();
  c.id = 130;
  HandDrivenServo bench(c);
  // Both directions carry seven address bits: 130 & 0x7F is 2, so the frame goes out to 2 and the
  // servo has to know itself by that value.
  const auto read = bench.Send(RegisterFrame(RegisterIdentifier(130, false, 1, 0), {}));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Identifier() & 0x7F, 2u);
}

TEST(ServoBroadcast, IdZeroStartsTheStreamButAsksNothing) {
  HandDrivenServo bench(Servo5());
  EXPECT_TRUE(bench.Send(Command(0, {0xF0})).empty());
  EXPECT_TRUE(bench.Send(Command(0, {0xE9, 0x07})).empty());
  // No answer comes back from ID 0, so the effect is read from the servo's own state.
  bench.Send(Command(0, {0xEE, 0x02, 0x00}));
  EXPECT_TRUE(bench.servo->Streaming());
  bench.Send(Command(0, {0xEF, 0x01}));
  EXPECT_TRUE(bench.servo->InSimulationMode());
  bench.Send(Command(0, {0xEE, 0x00, 0x00}));
  EXPECT_FALSE(bench.servo->Streaming());
}

TEST(ServoRestart, SilentForAMomentWithTheStreamOff) {
  HandDrivenServo bench(Servo5());
  bench.Send(Command(5, {0xEE, 0x02, 0x00}));
  bench.Send(Command(5, {0xA6, 0xF4, 0x01}));
  bench.Send(Command(5, {0xEB}));
  EXPECT_FALSE(bench.servo->Streaming());
  bench.Wait(100000);
  EXPECT_TRUE(bench.Send(Command(5, {0xF0})).empty()) << "still starting";
  // Added to the 100 ms already waited, this puts the clock past the end of the silence, however
  // the constant is set.
  bench.Wait(SimulatedServo::kRestartSilenceUs);
  EXPECT_FALSE(bench.Send(Command(5, {0xF0})).empty());
  EXPECT_TRUE(bench.StreamFor(10000).empty());
}

TEST(ServoMit, SpecialFramesAndTheMotionCommand) {
  HandDrivenServo bench(Servo5());
  // Outside motor mode an 8-byte frame is read by its opcode: F0 asks for the identity.
  EXPECT_FALSE(bench.Send(Command(5, {0xF0, 0xFF, 0x7F, 0xF0, 0, 0, 0x07, 0xFF})).empty());
  bench.Send(Command(5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}));
  ASSERT_TRUE(bench.servo->InMitMode());
  // The dialog's defaults with all targets 0.
  EXPECT_TRUE(bench.Send(Command(5, {0x7F, 0xFF, 0x7F, 0xF0, 0x00, 0x00, 0x07, 0xFF})).empty());
  const MitCommand& m = bench.servo->LastMitCommand();
  // An even number of codes has no exact middle: 0x7FFF of 0xFFFF lies about 0.0002 below zero,
  // hence the tolerances. The gains start at zero, so code 0 is exact.
  EXPECT_NEAR(m.position, 0.0, 0.001);
  EXPECT_NEAR(m.velocity, 0.0, 0.01);
  EXPECT_NEAR(m.torque, 0.0, 0.01);
  EXPECT_EQ(m.kp, 0.0f);
  EXPECT_EQ(m.kd, 0.0f);
  // KD 0xFFF is the top of its range; P 0xFFFF the top of its own.
  bench.Send(Command(5, {0xFF, 0xFF, 0x80, 0x00, 0x00, 0xFF, 0xF8, 0x00}));
  EXPECT_NEAR(bench.servo->LastMitCommand().position, 12.56637, 1e-4);
  EXPECT_NEAR(bench.servo->LastMitCommand().kd, 100.0, 1e-3);
  EXPECT_NEAR(bench.servo->LastMitCommand().torque, 0.0, 0.01);

  // Forced position 16383 codes (half a turn) re-zeroes the reading at 2048.
  bench.Send(Command(5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0xFE}));
  // The 16383 travels in bytes 5 and 6, low byte first (FF 3F). Its scale has 32768 codes a turn
  // against 4096 for the sensor, so it is divided by eight: 2047.9, rounded to 2048.
  EXPECT_EQ(bench.servo->Motion().SensorPosition(), 2048);
  bench.Send(Command(5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD}));
  EXPECT_FALSE(bench.servo->InMitMode());
}

TEST(ServoJointAngle, AngleCodeDrivesTheJoint) {
  struct Case {
    uint8_t lo, hi;
    int expected;
  } cases[] = {
      {0x55, 0x05, 171},    // 15 degrees
      {0xAB, 0xFA, -171},   // -15 degrees
      {0x00, 0xC0, -2048},  // -180 degrees
  };
  // The code is signed, low byte first, at 32768 to the turn: 0x0555 is 1365, and an eighth of it
  // is 170.6, read back as 171. 0xC000 is -16384 and gives exactly -2048.
  for (const auto& c : cases) {
    HandDrivenServo bench(Servo5());
    bench.Send(Command(5, {0x43, c.lo, c.hi}));
    bench.Wait(1000000);
    const auto reply = bench.Send(Command(5, {0x4F, 0x00, 0x00}));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(AngleOf(reply[0]), c.expected);
  }
}

TEST(ServoBadInput, AnyFrameIsIgnoredOrAnsweredWithinBounds) {
  // A fixed seed makes the same build send the same frames on each run, so a failure can be
  // repeated.
  std::mt19937 dice(42);
  ServoConfig c = Servo5();
  c.maxImageSize = 4096;
  HandDrivenServo bench(c, 64);
  for (int n = 0; n < 50000; ++n) {
    CanFrame f;
    f.format = dice() % 2;
    // Standard frames go to IDs 0 to 7, which takes in the broadcast, servo 5 and its neighbours;
    // register frames are all addressed to 5.
    const uint32_t id = f.format ? RegisterIdentifier(5, dice() % 2, uint8_t(dice()), uint8_t(dice())) : dice() % 8;
    for (int i = 0; i < 4; ++i) f.id[i] = uint8_t(id >> (8 * i));
    f.length = uint8_t(dice() % 65);
    // Fills the whole array, also past the length, so a read beyond the length meets random bytes
    // instead of zeros.
    for (auto& b : f.data) b = uint8_t(dice());
    // Favour the opcodes that carry state.
    static const uint8_t ops[] = {0xF0, 0xE9, 0x83, 0xEA, 0xEB, 0xA6, 0xEE, 0xA1, 0x4F, 0xF1, 0xF2, 0xF3, 0x43, 0xFF};
    if (dice() % 2) f.data[0] = ops[dice() % std::size(ops)];
    for (const CanFrame& reply : bench.Send(f)) ASSERT_LE(reply.length, 64);
    bench.Wait(dice() % 2000);
  }
  // Random start frames may announce any size, yet neither transfer may hold more than the
  // configured 4096 bytes.
  EXPECT_LE(bench.servo->CommandUpgrade().Image().size(), 4096u);
  EXPECT_LE(bench.servo->BlockUpgrade().Image().size(), 4096u);
}

}  // namespace
}  // namespace vornix::sim::test
