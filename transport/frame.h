#pragma once
// A CAN or CAN FD frame as it crosses every interface of the transport.

#include <array>
#include <cstdint>
#include <initializer_list>

namespace vornix {

inline constexpr uint8_t kStandardFormat = 0;  // 11-bit identifier
inline constexpr uint8_t kExtendedFormat = 1;  // 29-bit identifier
inline constexpr int kMaxFrameData = 64;
inline constexpr int kClassicFrameData = 8;

struct CanFrame {
  std::array<uint8_t, 4> id{};  // least significant byte first
  uint8_t format = kStandardFormat;
  uint8_t length = 0;
  std::array<uint8_t, kMaxFrameData> data{};

  uint32_t Identifier() const {
    return uint32_t(id[0]) | uint32_t(id[1]) << 8 | uint32_t(id[2]) << 16 | uint32_t(id[3]) << 24;
  }
  static CanFrame Make(uint32_t identifier, uint8_t format, std::initializer_list<uint8_t> bytes) {
    CanFrame f;
    f.format = format;
    for (int i = 0; i < 4; ++i) f.id[i] = uint8_t(identifier >> (8 * i));
    for (uint8_t b : bytes) {
      if (f.length == kMaxFrameData) break;
      f.data[f.length++] = b;
    }
    return f;
  }
};

// One slot of the receive ring. For a standard frame only identifier bytes 0
// and 1 are written, and only the first `length` data bytes: the rest keep
// what the slot held before, so readers look only at what format and length name.
struct FrameRecord {
  uint8_t format = 0;
  uint8_t length = 0;
  std::array<uint8_t, 4> id{};
  std::array<uint8_t, kMaxFrameData> data{};
};

// Copy of the newest stored frame.
struct LastRxFrame {
  std::array<uint8_t, 4> id{};
  std::array<uint8_t, kMaxFrameData> data{};
  uint8_t format = 0;
  uint8_t length = 0;
};

}  // namespace vornix
