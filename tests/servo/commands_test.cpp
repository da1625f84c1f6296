/*
 * Checks the command builders and the reply recognisers byte by byte, with no bus or adapter
 * involved. Outgoing frames are compared with a table of identifiers, formats and data bytes, and
 * two further tests cover the 64-byte limit and the bit fields of register identifiers. For the
 * incoming direction, Reply turns literal bytes into a FrameRecord, which the recognisers must
 * accept or turn down by opcode, length and sender. The tests share no state, so they can run in
 * any order.
 */
#include "servo/commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "servo/replies.h"

namespace vornix {
namespace {

// Copies just the first `length` bytes, so whatever lies behind them in the fixed array can't
// affect a comparison.
std::vector<uint8_t> Data(const CanFrame& f) { return {f.data.begin(), f.data.begin() + f.length}; }

// One row of the catalogue. `format` is 0 for frames with a standard identifier and 1 for those
// whose identifier is built from register fields.
struct Expected {
  const char* name;
  CanFrame frame;
  uint32_t identifier;
  uint8_t format;
  std::vector<uint8_t> data;
};

TEST(CommandCatalogue, EveryFrameHasItsIdentifierFormatAndBytes) {
  const FactoryCode code = {0x11, 0x22, 0x33, 0x44};
  // Each byte holds its own index, so a shifted, swapped or shortened copy in FdUpgradeBlockData
  // shows up as a mismatch.
  std::array<uint8_t, 64> block{};
  for (int i = 0; i < 64; ++i) block[i] = uint8_t(i);
  const uint8_t payload[] = {0xAA, 0xBB};
  // The other 15 entries are zero and must still be sent: the ActionTargets row expects all 18
  // bytes.
  const uint8_t entries[18] = {1, 2, 3};
  // Multi-byte values go low byte first, negative ones in two's complement: -300 is 0xFED4 and is
  // sent as D4 FE. In the register rows, sub starts at bit 24 and reg at bit 16, bit 8 is set, bit
  // 7 marks a write, and the servo fills bits 0-6. So servo 5, reg 20, sub 0 gives 0x00140185 for
  // a write.
  const Expected table[] = {
      {"DeviceInfoQuery", DeviceInfoQuery(7), 7, 0, {0xF0}},
      {"ScanEnd", ScanEnd(), 0, 0, {0xC1, 0x01}},
      {"SetIdRequest", SetIdRequest(7, 9), 7, 0, {0xE9, 9}},
      {"SetIdConfirm", SetIdConfirm(7, 9, code), 7, 0, {0xE9, 9, 0x11, 0x22, 0x33, 0x44}},
      {"SetIdRequest negative", SetIdRequest(7, -2), 7, 0, {0xE9, 0xFE}},
      {"FactoryPrepare", FactoryPrepare(3), 3, 0, {0x83, 0x01}},
      {"FactoryCodeQuery", FactoryCodeQuery(3), 3, 0, {0xEA}},
      {"FactoryRestore", FactoryRestore(3, code), 3, 0, {0xEA, 0x11, 0x22, 0x33, 0x44}},
      {"FactorySave", FactorySave(3, code), 3, 0, {0xEA, 0x11, 0x22, 0x33, 0x44, 0x01}},
      {"Restart", Restart(3), 3, 0, {0xEB}},
      {"SpeedStopFirst", SpeedStopFirst(3), 3, 0, {0xA6, 0x00}},
      {"SpeedStop", SpeedStop(3), 3, 0, {0xA6, 0x00, 0x00}},
      {"SpeedForward", SpeedForward(3), 3, 0, {0xA6, 0xF4, 0x01}},
      {"SpeedReverse", SpeedReverse(3), 3, 0, {0xA6, 0x0C, 0xFE}},
      {"AnglePrintStart", AnglePrintStart(5), 5, 0, {0xEE, 0x02, 0x00}},
      {"AnglePrintStart all", AnglePrintStart(kAllServos), 0, 0, {0xEE, 0x02, 0x00}},
      {"AnglePrintStop", AnglePrintStop(5), 5, 0, {0xEE, 0x00, 0x00}},
      {"PositionLock +178", PositionLockPlus178(5), 5, 0, {0xA1, 0x00, 0x01, 0xE8, 0x09}},
      {"PositionLock -178", PositionLockMinus178(5), 5, 0, {0xA1, 0x00, 0x0F, 0xE8, 0x09}},
      {"AngleQuery", AngleQuery(5), 5, 0, {0x4F, 0x00, 0x00}},
      {"SimulationMode on", SimulationMode(true), 0, 0, {0xEF, 0x01}},
      {"SimulationMode off", SimulationMode(false), 0, 0, {0xEF, 0x00}},
      {"UpgradeStart", UpgradeStart(5, 0x00012345, 64), 5, 0, {0xF1, 0x45, 0x23, 0x01, 0x00, 0x00, 64}},
      {"UpgradeData", UpgradeData(5, 0x0A0B0C, payload), 5, 0, {0xF2, 0x0C, 0x0B, 0x0A, 0xAA, 0xBB}},
      {"UpgradeVerify", UpgradeVerify(5, 0xDEADBEEF), 5, 0, {0xF3, 0xEF, 0xBE, 0xAD, 0xDE}},
      {"JointAngle", JointAngle(2, -300), 2, 0, {0x43, 0xD4, 0xFE}},
      {"RegisterRead", RegisterRead(5, 1, 0), 0x00010105, 1, {}},
      {"RegisterWrite", RegisterWrite(5, 20, 0, payload), 0x00140185, 1, {0xAA, 0xBB}},
      {"RegisterWrite servo 130, reg 300, sub 33", RegisterWrite(130, 300, 33, payload), 0x012C0182, 1, {0xAA, 0xBB}},
      {"ActionTargets", ActionTargets(5, entries), 0x00140185, 1, std::vector<uint8_t>(entries, entries + 18)},
      {"FdUpgradeStart",
       FdUpgradeStart(5, 0x00010000, 32),
       0x01F10185,
       1,
       {0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"FdUpgradeBlockHeader", FdUpgradeBlockHeader(5, 3, 0xBEEF), 0x02F10185, 1, {0x03, 0x00, 0xEF, 0xBE}},
      {"FdUpgradeBlockData", FdUpgradeBlockData(5, block), 0x00F00185, 1,
       std::vector<uint8_t>(block.begin(), block.end())},
      {"FdUpgradeVerify", FdUpgradeVerify(5), 0x03F10185, 1, {0, 0, 0, 0}},
      {"FdUpgradeStep4", FdUpgradeStep4(5), 0x04F10185, 1, {0xD0, 0x07, 0x00, 0x00}},
      {"FdUpgradeStep5", FdUpgradeStep5(5), 0x05F10185, 1, {0, 0, 0, 0}},
  };
  // A failed EXPECT doesn't stop the loop, so the row's name is streamed to tell which command
  // broke.
  for (const Expected& e : table) {
    EXPECT_EQ(e.frame.Identifier(), e.identifier) << e.name;
    EXPECT_EQ(e.frame.format, e.format) << e.name;
    EXPECT_EQ(Data(e.frame), e.data) << e.name;
  }
}

// The opcode and three address bytes take 4 of the 64, so 60 of the 100 payload bytes fit and
// index 63 holds the last one kept.
TEST(CommandCatalogue, UpgradeDataNeverExceedsSixtyFourBytes) {
  const std::vector<uint8_t> tooLong(100, 0x5A);
  const CanFrame f = UpgradeData(1, 0, tooLong);
  EXPECT_EQ(f.length, 64);
  EXPECT_EQ(f.data[63], 0x5A);
}

TEST(RegisterId, FieldsKeepOnlyTheirBitsAndReadBack) {
  EXPECT_EQ(RegisterId::Make(5, true, 20, 0).Value(), 0x00140185u);
  EXPECT_EQ(RegisterId::Make(5, false, 1, 0).Value(), 0x00010105u);
  // Each value is too large for its field and loses its high bits: 130 mod 128 is 2, 300 mod 256
  // is 44, 33 mod 32 is 1.
  const RegisterId id = RegisterId::Make(130, true, 300, 33);
  EXPECT_EQ(id.servo, 2);
  EXPECT_EQ(id.reg, 44);
  EXPECT_EQ(id.sub, 1);
  const RegisterId back = RegisterId::FromValue(id.Value());
  EXPECT_EQ(back.servo, 2);
  EXPECT_TRUE(back.write);
  EXPECT_EQ(back.reg, 44);
  EXPECT_EQ(back.sub, 1);
  EXPECT_EQ(id.Value() & 0xE000FE00u, 0u) << "bits 9-15 and 29-31 stay 0";
}

// Copies the raw `id` that CanFrame::Make produced instead of the plain identifier, so recognisers
// see the same encoding that outgoing frames carry.
FrameRecord Reply(uint32_t identifier, uint8_t format, std::initializer_list<uint8_t> bytes) {
  const CanFrame f = CanFrame::Make(identifier, format, bytes);
  FrameRecord r;
  r.id = f.id;
  r.format = f.format;
  r.length = f.length;
  r.data = f.data;
  return r;
}

TEST(ReplyRecognisers, MatchOnlyTheirLengthsOpcodesAndSenders) {
  // The code is taken from bytes 2 to 5, byte 1 is skipped, and the reply must be exactly six
  // bytes long.
  EXPECT_EQ(FactoryCodeReply(Reply(3, 0, {0xEA, 0, 1, 2, 3, 4})), (FactoryCode{1, 2, 3, 4}));
  EXPECT_FALSE(FactoryCodeReply(Reply(3, 0, {0xEA, 0, 1, 2, 3})));
  EXPECT_FALSE(FactoryCodeReply(Reply(3, 0, {0xEB, 0, 1, 2, 3, 4})));
  EXPECT_TRUE(IsFactoryDoneReply(Reply(9, 0, {0xEA, 0x01})));
  EXPECT_FALSE(IsFactoryDoneReply(Reply(9, 0, {0xEA, 0x00})));
  EXPECT_FALSE(IsFactoryDoneReply(Reply(9, 0, {0xEA, 0x01, 0x00})));

  // 2025 counts (178 degrees) and -2025, shifted left by 4 in the frame.
  EXPECT_EQ(AngleReply(Reply(5, 0, {0x38, 0x90, 0x7E, 0, 0, 0, 0, 0})), 2025);
  // The value is signed and low byte first: 2025 * 16 is 32400, or 0x7E90, and -32400 is 0x8170.
  EXPECT_EQ(AngleReply(Reply(5, 0, {0x38, 0x70, 0x81, 0, 0, 0, 0, 0})), -2025);
  // Both angle bytes are present here, yet the short frame is still turned down.
  EXPECT_FALSE(AngleReply(Reply(5, 0, {0x38, 0x90, 0x7E})));

  // A register reply carries the identifier of its request. Servo 130 is masked to 2 and 131 to 3,
  // which is why the last check finds a different sender.
  const CanFrame read = RegisterRead(130, 1, 0);
  EXPECT_TRUE(IsRegisterReply(Reply(read.Identifier(), 1, {1, 2}), read));
  EXPECT_FALSE(IsRegisterReply(Reply(read.Identifier() & 0xFFFF, 0, {1, 2}), read)) << "standard frame";
  EXPECT_FALSE(IsRegisterReply(Reply(RegisterRead(131, 1, 0).Identifier(), 1, {1}), read));

  // Each upgrade opcode has its own reply length: 5 bytes for start, 4 for data and 6 for verify.
  EXPECT_TRUE(IsUpgradeReply(Reply(5, 0, {0xF1, 0, 0, 0, 0}), opcode::kUpgradeStart, 5));
  EXPECT_TRUE(IsUpgradeReply(Reply(5, 0, {0xF2, 0, 0, 0}), opcode::kUpgradeData, 5));
  EXPECT_TRUE(IsUpgradeReply(Reply(5, 0, {0xF3, 0, 0, 0, 0, 0}), opcode::kUpgradeVerify, 5));
  EXPECT_FALSE(IsUpgradeReply(Reply(6, 0, {0xF1, 0, 0, 0, 0}), opcode::kUpgradeStart, 5)) << "other servo";
  EXPECT_FALSE(IsUpgradeReply(Reply(5, 0, {0xF2, 0, 0, 0, 0}), opcode::kUpgradeData, 5)) << "length";

  // Servo 130 is stored as 2, so the reply matches target 2. The target itself isn't masked, and
  // passing 130 finds nothing.
  const uint32_t fdReply = RegisterId::Make(130, false, kFdUpgradeReplyRegister, 2).Value();
  EXPECT_EQ(FdUpgradeReply(Reply(fdReply, 1, {0x03}), 2, 2), 3);
  EXPECT_FALSE(FdUpgradeReply(Reply(fdReply, 1, {0x00}), 130, 2)) << "a target above 127 matches no servo field";
  EXPECT_FALSE(FdUpgradeReply(Reply(fdReply, 1, {0x00}), 2, 3)) << "other sub";
  EXPECT_FALSE(FdUpgradeReply(Reply(fdReply, 1, {0x00}), 5, 2)) << "other servo";

  for (uint8_t op : {0xEE, 0xA0, 0xA6, 0xA1, 0xAA}) EXPECT_TRUE(IsStatusReply(Reply(5, 0, {op}))) << int(op);
  for (uint8_t op : {0xF0, 0xEA, 0x38, 0x00}) EXPECT_FALSE(IsStatusReply(Reply(5, 0, {op}))) << int(op);
  // The length has to be checked before the opcode: with length 0, the 0xEE in `data[0]` would
  // otherwise pass as a status reply.
  FrameRecord empty = Reply(5, 0, {});
  empty.data[0] = 0xEE;  // left in the slot by an earlier frame
  EXPECT_FALSE(IsStatusReply(empty));
  EXPECT_FALSE(IsDeviceInfoReply(empty));
}

}  // namespace
}  // namespace vornix
