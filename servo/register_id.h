#pragma once
// The 29-bit identifier of a register frame: servo in bits 0-6, the write bit 7,
// bit 8 always set, register number in bits 16-23, sub-index in bits 24-28.

#include <cstdint>

namespace vornix {

struct RegisterId {
  uint8_t servo = 0;  // low 7 bits of the servo ID: servos above 127 share a field value
  bool write = false;
  uint8_t reg = 0;  // low 8 bits of the register number
  uint8_t sub = 0;  // low 5 bits of the sub-index

  // Keeps only the bits each field has, as the user's numbers are sent.
  static RegisterId Make(int servoId, bool write, int reg, int sub) {
    return {uint8_t(servoId & 0x7F), write, uint8_t(reg & 0xFF), uint8_t(sub & 0x1F)};
  }
  uint32_t Value() const {
    return uint32_t(servo & 0x7F) | (write ? 1u << 7 : 0u) | 1u << 8 | uint32_t(reg) << 16 | uint32_t(sub & 0x1F) << 24;
  }
  static RegisterId FromValue(uint32_t value) {
    return {uint8_t(value & 0x7F), (value >> 7 & 1) != 0, uint8_t(value >> 16), uint8_t(value >> 24 & 0x1F)};
  }
};

}  // namespace vornix
