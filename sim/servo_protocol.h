#pragma once
// What a servo reads from the frames on its bus: the opcodes of command frames
// (standard identifier = servo ID, data byte 0 = opcode) and the fields of the
// extended identifier of register frames.

#include <cstdint>

namespace vornix::sim {

namespace opcode {
inline constexpr uint8_t kDeviceInfo = 0xF0;
inline constexpr uint8_t kScanEnd = 0xC1;
inline constexpr uint8_t kSetId = 0xE9;
inline constexpr uint8_t kFactoryPrepare = 0x83;
inline constexpr uint8_t kFactory = 0xEA;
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

// Registers with a meaning of their own.
namespace reg {
inline constexpr uint8_t kActionTargets = 20;
inline constexpr uint8_t kUpgradeData = 0xF0;
inline constexpr uint8_t kUpgradeControl = 0xF1;
inline constexpr uint8_t kUpgradeReply = 0xF2;
}  // namespace reg

// The 29-bit identifier of a register frame: servo in bits 0-6, write in bit 7,
// bit 8 always set, register in bits 16-23, sub-index in bits 24-28.
struct RegisterAddress {
  uint8_t servo = 0;  // low 7 bits of the servo ID
  bool write = false;
  uint8_t reg = 0;
  uint8_t sub = 0;

  // False when bit 8 is clear or a bit outside the fields is set: not a
  // register frame.
  static bool Decode(uint32_t identifier, RegisterAddress& out) {
    if ((identifier & 0x100u) == 0 || (identifier & 0xE000FE00u) != 0) return false;
    out.servo = uint8_t(identifier & 0x7Fu);
    out.write = (identifier & 0x80u) != 0;
    out.reg = uint8_t(identifier >> 16);
    out.sub = uint8_t((identifier >> 24) & 0x1Fu);
    return true;
  }
  uint32_t Encode() const {
    return uint32_t(servo & 0x7Fu) | (write ? 0x80u : 0u) | 0x100u | uint32_t(reg) << 16 | uint32_t(sub & 0x1Fu) << 24;
  }
};

}  // namespace vornix::sim
