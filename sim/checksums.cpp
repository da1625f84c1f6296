#include "sim/checksums.h"

namespace vornix::sim {

uint32_t ImageCrc32(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t at = 0; at < size; at += 4) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i) word |= uint32_t(at + i < size ? bytes[at + i] : 0xFF) << (8 * i);
    for (int bit = 31; bit >= 0; --bit) {
      const bool out = (crc >> 31) != 0;
      crc <<= 1;
      if (out != (((word >> bit) & 1u) != 0)) crc ^= 0x04C11DB7u;
    }
  }
  return crc;
}

uint16_t BlockCrc16(const uint8_t* bytes, size_t size) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? uint16_t((crc >> 1) ^ 0xA001u) : uint16_t(crc >> 1);
  }
  return crc;
}

}  // namespace vornix::sim
