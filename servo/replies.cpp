#include "servo/replies.h"

namespace vornix {
namespace {

uint32_t Identifier(const FrameRecord& frame) {
  if (frame.format != kExtendedFormat) return uint32_t(frame.id[0]) | uint32_t(frame.id[1]) << 8;
  return uint32_t(frame.id[0]) | uint32_t(frame.id[1]) << 8 | uint32_t(frame.id[2]) << 16 | uint32_t(frame.id[3]) << 24;
}

bool Starts(const FrameRecord& frame, uint8_t byte0) { return frame.length >= 1 && frame.data[0] == byte0; }

}  // namespace

bool IsDeviceInfoReply(const FrameRecord& frame) { return Starts(frame, opcode::kDeviceInfo); }

std::optional<FactoryCode> FactoryCodeReply(const FrameRecord& frame) {
  if (frame.length != 6 || frame.data[0] != opcode::kFactoryCode) return std::nullopt;
  return FactoryCode{frame.data[2], frame.data[3], frame.data[4], frame.data[5]};
}

bool IsFactoryDoneReply(const FrameRecord& frame) {
  return frame.length == 2 && frame.data[0] == opcode::kFactoryCode && frame.data[1] == 0x01;
}

std::optional<int> AngleReply(const FrameRecord& frame) {
  if (frame.length != 8 || frame.data[0] != opcode::kAngleReply) return std::nullopt;
  const auto raw = int16_t(uint16_t(frame.data[1] | frame.data[2] << 8));
  return raw >> 4;  // arithmetic shift: the count is signed
}

bool IsRegisterReply(const FrameRecord& frame, const CanFrame& request) {
  return frame.format == kExtendedFormat && Identifier(frame) == request.Identifier();
}

bool IsUpgradeReply(const FrameRecord& frame, uint8_t upgradeOpcode, int target) {
  int length = 0;
  switch (upgradeOpcode) {
    case opcode::kUpgradeStart:
      length = 5;
      break;
    case opcode::kUpgradeData:
      length = 4;
      break;
    case opcode::kUpgradeVerify:
      length = 6;
      break;
    default:
      return false;
  }
  return frame.length == length && frame.data[0] == upgradeOpcode && frame.id[0] == uint8_t(target);
}

std::optional<uint8_t> FdUpgradeReply(const FrameRecord& frame, int target, uint8_t sub) {
  if (frame.format != kExtendedFormat || frame.length < 1) return std::nullopt;
  const RegisterId id = RegisterId::FromValue(Identifier(frame));
  if (id.reg != kFdUpgradeReplyRegister || id.sub != (sub & 0x1F) || id.servo != target) return std::nullopt;
  return frame.data[0];
}

bool IsStatusReply(const FrameRecord& frame) {
  if (frame.length < 1) return false;
  switch (frame.data[0]) {
    case 0xEE:
    case 0xA0:
    case 0xA6:
    case 0xA1:
    case 0xAA:
      return true;
    default:
      return false;
  }
}

}  // namespace vornix
