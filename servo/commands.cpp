#include "servo/commands.h"

#include <algorithm>

namespace vornix {
namespace {

void PutLe(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
}

CanFrame FdControl(int servo, uint8_t sub, std::span<const uint8_t> bytes) {
  return RegisterFrame(RegisterId::Make(servo, true, kFdUpgradeControlRegister, sub), bytes);
}

}  // namespace

CanFrame DeviceInfoQuery(int servo) { return CommandFrame(servo, {opcode::kDeviceInfo}); }
CanFrame ScanEnd() { return CommandFrame(kAllServos, {opcode::kScanEnd, 0x01}); }
CanFrame SetIdRequest(int servo, int newId) { return CommandFrame(servo, {opcode::kSetId, uint8_t(newId)}); }
CanFrame SetIdConfirm(int servo, int newId, const FactoryCode& code) {
  return CommandFrame(servo, {opcode::kSetId, uint8_t(newId), code[0], code[1], code[2], code[3]});
}

CanFrame FactoryPrepare(int servo) { return CommandFrame(servo, {opcode::kFactoryPrepare, 0x01}); }
CanFrame FactoryCodeQuery(int servo) { return CommandFrame(servo, {opcode::kFactoryCode}); }
CanFrame FactoryRestore(int servo, const FactoryCode& code) {
  return CommandFrame(servo, {opcode::kFactoryCode, code[0], code[1], code[2], code[3]});
}
CanFrame FactorySave(int servo, const FactoryCode& code) {
  return CommandFrame(servo, {opcode::kFactoryCode, code[0], code[1], code[2], code[3], 0x01});
}
CanFrame Restart(int servo) { return CommandFrame(servo, {opcode::kRestart}); }

CanFrame SpeedStopFirst(int servo) { return CommandFrame(servo, {opcode::kSpeed, 0x00}); }
CanFrame SpeedStop(int servo) { return CommandFrame(servo, {opcode::kSpeed, 0x00, 0x00}); }
CanFrame SpeedForward(int servo) { return CommandFrame(servo, {opcode::kSpeed, 0xF4, 0x01}); }
CanFrame SpeedReverse(int servo) { return CommandFrame(servo, {opcode::kSpeed, 0x0C, 0xFE}); }

CanFrame AnglePrintStart(int target) { return CommandFrame(target, {opcode::kAnglePrint, 0x02, 0x00}); }
CanFrame AnglePrintStop(int target) { return CommandFrame(target, {opcode::kAnglePrint, 0x00, 0x00}); }

CanFrame PositionLockPlus178(int servo) { return CommandFrame(servo, {opcode::kPositionLock, 0x00, 0x01, 0xE8, 0x09}); }
CanFrame PositionLockMinus178(int servo) {
  return CommandFrame(servo, {opcode::kPositionLock, 0x00, 0x0F, 0xE8, 0x09});
}
CanFrame AngleQuery(int servo) { return CommandFrame(servo, {opcode::kAngleQuery, 0x00, 0x00}); }

CanFrame SimulationMode(bool on) {
  return CommandFrame(kAllServos, {opcode::kSimulationMode, uint8_t(on ? 0x01 : 0x00)});
}

CanFrame UpgradeStart(int servo, uint32_t imageSize, uint8_t chunkLength) {
  uint8_t bytes[7] = {opcode::kUpgradeStart};
  PutLe(bytes + 1, imageSize, 4);
  bytes[5] = 0x00;
  bytes[6] = chunkLength;
  return CommandFrame(servo, bytes);
}

CanFrame UpgradeData(int servo, uint32_t offset, std::span<const uint8_t> payload) {
  uint8_t bytes[kMaxFrameData] = {opcode::kUpgradeData};
  PutLe(bytes + 1, offset, 3);
  const size_t n = std::min<size_t>(payload.size(), kMaxFrameData - 4);
  std::copy_n(payload.begin(), n, bytes + 4);
  return CommandFrame(servo, std::span<const uint8_t>(bytes, 4 + n));
}

CanFrame UpgradeVerify(int servo, uint32_t imageCrc32) {
  uint8_t bytes[5] = {opcode::kUpgradeVerify};
  PutLe(bytes + 1, imageCrc32, 4);
  return CommandFrame(servo, bytes);
}

CanFrame JointAngle(int joint, int16_t angle) {
  return CommandFrame(joint, {opcode::kJointAngle, uint8_t(angle), uint8_t(uint16_t(angle) >> 8)});
}

CanFrame RegisterRead(int servo, int reg, int sub) {
  return RegisterFrame(RegisterId::Make(servo, false, reg, sub), {});
}

CanFrame RegisterWrite(int servo, int reg, int sub, std::span<const uint8_t> bytes) {
  return RegisterFrame(RegisterId::Make(servo, true, reg, sub), bytes);
}

CanFrame ActionTargets(int servo, std::span<const uint8_t> jointEntries) {
  return RegisterWrite(servo, kActionTargetsRegister, 0, jointEntries);
}

CanFrame FdUpgradeStart(int servo, uint32_t imageSize, uint16_t blockCount) {
  uint8_t bytes[16] = {};
  PutLe(bytes, imageSize, 4);
  PutLe(bytes + 4, blockCount, 2);
  return FdControl(servo, 1, bytes);
}

CanFrame FdUpgradeBlockHeader(int servo, uint16_t blockIndex, uint16_t blockCrc16) {
  uint8_t bytes[4];
  PutLe(bytes, blockIndex, 2);
  PutLe(bytes + 2, blockCrc16, 2);
  return FdControl(servo, 2, bytes);
}

CanFrame FdUpgradeBlockData(int servo, std::span<const uint8_t, kFdUpgradeDataLength> bytes) {
  return RegisterFrame(RegisterId::Make(servo, true, kFdUpgradeDataRegister, 0), bytes);
}

CanFrame FdUpgradeVerify(int servo) {
  constexpr uint8_t kZero[4] = {};
  return FdControl(servo, 3, kZero);
}

CanFrame FdUpgradeStep4(int servo) {
  uint8_t bytes[4];
  PutLe(bytes, 2000, 4);
  return FdControl(servo, 4, bytes);
}

CanFrame FdUpgradeStep5(int servo) {
  constexpr uint8_t kZero[4] = {};
  return FdControl(servo, 5, kZero);
}

}  // namespace vornix
