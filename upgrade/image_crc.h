#pragma once
// Checksums of a firmware image: the CRC-32 the standard-frame transfer
// verifies, and the CRC-16 of each block of the register-frame transfer.

#include <cstddef>
#include <cstdint>

namespace vornix {

inline constexpr uint32_t kImageCrcPolynomial = 0x04C11DB7;

// CRC-32 as a hardware CRC unit computes it when fed 32-bit little-endian
// words: initial 0xFFFFFFFF, most significant bit first, no reflection, no
// final XOR. `size` is a multiple of 4 (images are whole 2048-byte blocks).
uint32_t ImageCrc32(const uint8_t* bytes, size_t size, uint32_t polynomial = kImageCrcPolynomial);

// CRC-16/MODBUS: reflected polynomial 0xA001, initial 0xFFFF, no final XOR.
uint16_t BlockCrc16(const uint8_t* bytes, size_t size);

}  // namespace vornix
