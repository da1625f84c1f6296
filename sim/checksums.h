#pragma once
// The two checksums a servo's firmware receiver checks, computed the way the
// servo's hardware CRC unit and its block check do.

#include <cstddef>
#include <cstdint>

namespace vornix::sim {

// CRC-32 over the image taken as little-endian 32-bit words, each fed most
// significant bit first (polynomial 0x04C11DB7, start 0xFFFFFFFF, no final XOR,
// no reflection). A short last word is completed with 0xFF bytes, as an
// erased flash page would hold them.
uint32_t ImageCrc32(const uint8_t* bytes, size_t size);

// CRC-16/MODBUS (reflected polynomial 0xA001, start 0xFFFF, no final XOR).
uint16_t BlockCrc16(const uint8_t* bytes, size_t size);

}  // namespace vornix::sim
