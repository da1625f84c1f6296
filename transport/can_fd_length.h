#pragma once
// The CAN FD length code: which of the 16 allowed data lengths a record carries.

#include <cstdint>

namespace vornix {

// Byte count of each length code 0..15.
inline constexpr uint8_t kCanFdCodeBytes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};

// The smallest code whose byte count holds `length` (0..64): 0..8 give themselves.
constexpr uint8_t CanFdLengthCode(uint8_t length) {
  for (uint8_t code = 0; code < 16; ++code)
    if (kCanFdCodeBytes[code] >= length) return code;
  return 15;
}

// Byte count of a code; only its low four bits count.
constexpr uint8_t CanFdCodeBytes(uint8_t code) { return kCanFdCodeBytes[code & 15]; }

}  // namespace vornix
