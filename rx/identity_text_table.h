#pragma once
// Each servo's identity text from its last complete DeviceInfoReply: 256
// entries of 80 bytes, indexed by servo ID, each a zero-terminated single-byte text.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace vornix {

inline constexpr int kIdentityEntries = 256;
inline constexpr int kIdentityTextBytes = 80;

class IdentityTextTable {
 public:
  void Clear(uint8_t servoId) { entries_[servoId].fill(0); }
  // Replaces the entry; bytes beyond the entry are cut, leaving room for the terminating zero.
  void Set(uint8_t servoId, std::span<const uint8_t> bytes) {
    Clear(servoId);
    std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), kIdentityTextBytes - 1), entries_[servoId].begin());
  }
  // The text up to its first zero byte; IDs outside 0..255 have none.
  std::string_view Text(int servoId) const {
    if (servoId < 0 || servoId >= kIdentityEntries) return {};
    const char* text = reinterpret_cast<const char*>(entries_[servoId].data());
    return {text, strnlen(text, kIdentityTextBytes)};
  }

 private:
  std::array<std::array<uint8_t, kIdentityTextBytes>, kIdentityEntries> entries_{};
};

}  // namespace vornix
