#include "upgrade/image_crc.h"

#include <array>

namespace vornix {
namespace {

constexpr std::array<uint16_t, 256> MakeModbusTable() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = uint16_t(i);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kModbusTable = MakeModbusTable();

}  // namespace

uint32_t ImageCrc32(const uint8_t* bytes, size_t size, uint32_t polynomial) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const uint32_t word =
        uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24;
    for (int bit = 31; bit >= 0; --bit) {
      const bool out = crc & 0x80000000u;
      crc <<= 1;
      if (out != bool((word >> bit) & 1)) crc ^= polynomial;
    }
  }
  return crc;
}

uint16_t BlockCrc16(const uint8_t* bytes, size_t size) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < size; ++i) crc = uint16_t((crc >> 8) ^ kModbusTable[(crc ^ bytes[i]) & 0xFF]);
  return crc;
}

}  // namespace vornix
