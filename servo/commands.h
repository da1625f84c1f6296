#pragma once
// Every frame the tool sends to a servo, by name. Pure functions: the caller
// hands the frame to FrameBus::SendFrame. Multi-byte arguments are little-endian.

#include <array>
#include <cstdint>
#include <span>

#include "servo/frames.h"

namespace vornix {

using FactoryCode = std::array<uint8_t, 4>;

// Opcodes, data byte 0 of command frames and of the replies that echo them.
namespace opcode {
inline constexpr uint8_t kDeviceInfo = 0xF0;
inline constexpr uint8_t kScanEnd = 0xC1;
inline constexpr uint8_t kSetId = 0xE9;
inline constexpr uint8_t kFactoryPrepare = 0x83;
inline constexpr uint8_t kFactoryCode = 0xEA;
inline constexpr uint8_t kRestart = 0xEB;
inline constexpr uint8_t kSpeed = 0xA6;
inline constexpr uint8_t kAnglePrint = 0xEE;
inline constexpr uint8_t kPositionLock = 0xA1;
inline constexpr uint8_t kAngleQuery = 0x4F;
inline constexpr uint8_t kAngleReply = 0x38;
inline constexpr uint8_t kSimulationMode = 0xEF;
inline constexpr uint8_t kUpgradeStart = 0xF1;
inline constexpr uint8_t kUpgradeData = 0xF2;
inline constexpr uint8_t kUpgradeVerify = 0xF3;
inline constexpr uint8_t kJointAngle = 0x43;
}  // namespace opcode

// Registers of the register-frame upgrade and of the action targets.
inline constexpr uint8_t kActionTargetsRegister = 20;
inline constexpr uint8_t kFdUpgradeDataRegister = 0xF0;
inline constexpr uint8_t kFdUpgradeControlRegister = 0xF1;
inline constexpr uint8_t kFdUpgradeReplyRegister = 0xF2;
inline constexpr int kFdUpgradeDataLength = 64;

// Device scan and servo ID.
CanFrame DeviceInfoQuery(int servo);
CanFrame ScanEnd();
CanFrame SetIdRequest(int servo, int newId);
CanFrame SetIdConfirm(int servo, int newId, const FactoryCode& code);

// Factory settings and restart.
CanFrame FactoryPrepare(int servo);
CanFrame FactoryCodeQuery(int servo);
CanFrame FactoryRestore(int servo, const FactoryCode& code);
CanFrame FactorySave(int servo, const FactoryCode& code);
CanFrame Restart(int servo);

// Motion: a stop is always SpeedStopFirst, then SpeedStop.
enum class MotionDirection : uint8_t { Stopped = 0, Forward = 1, Reverse = 2 };
CanFrame SpeedStopFirst(int servo);
CanFrame SpeedStop(int servo);
CanFrame SpeedForward(int servo);  // speed +500
CanFrame SpeedReverse(int servo);  // speed -500

// The status stream; target 0 starts or stops every servo.
CanFrame AnglePrintStart(int target);
CanFrame AnglePrintStop(int target);

// Lock tests.
CanFrame PositionLockPlus178(int servo);
CanFrame PositionLockMinus178(int servo);
CanFrame AngleQuery(int servo);

// Simulation mode, always to every servo.
CanFrame SimulationMode(bool on);

// Standard-frame firmware upgrade. UpgradeData carries a 3-byte offset and at
// most 60 payload bytes (64 in all).
CanFrame UpgradeStart(int servo, uint32_t imageSize, uint8_t chunkLength);
CanFrame UpgradeData(int servo, uint32_t offset, std::span<const uint8_t> payload);
CanFrame UpgradeVerify(int servo, uint32_t imageCrc32);

// Quadruped joint dialog: joints 1, 2 and 3.
CanFrame JointAngle(int joint, int16_t angle);

// Register access. Servo, register and sub-index keep only their field's bits.
CanFrame RegisterRead(int servo, int reg, int sub);
CanFrame RegisterWrite(int servo, int reg, int sub, std::span<const uint8_t> bytes);
// Register 20, sub 0: the encoded joint entries (18, 30 or 42 bytes, or none).
CanFrame ActionTargets(int servo, std::span<const uint8_t> jointEntries);

// Register-frame firmware upgrade.
CanFrame FdUpgradeStart(int servo, uint32_t imageSize, uint16_t blockCount);
CanFrame FdUpgradeBlockHeader(int servo, uint16_t blockIndex, uint16_t blockCrc16);
CanFrame FdUpgradeBlockData(int servo, std::span<const uint8_t, kFdUpgradeDataLength> bytes);
CanFrame FdUpgradeVerify(int servo);
CanFrame FdUpgradeStep4(int servo);
CanFrame FdUpgradeStep5(int servo);

}  // namespace vornix
