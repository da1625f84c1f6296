#pragma once
// The LM_USB library ("蓝马"), looked up by function name.

#include <cstdint>

namespace vornix::lmusb {

inline constexpr int kConnected = 0;  // Init_can
inline constexpr int kSent = 0;       // Can_send
inline constexpr int kFrame = 1;      // Can_receive
inline constexpr int kReleased = 0;   // Quit_can

class LmUsb {
 public:
  virtual ~LmUsb() = default;
  // Called with 0, 3, 1000, 2, 0 and two 32-bit variables holding 0, never read back.
  // 0 = connected; 1, 2, 3 and others are failures.
  virtual int Init_can(int a, int b, int c, int d, int e, uint32_t* out1, uint32_t* out2) = 0;
  virtual int Can_send(uint8_t* id, uint8_t* data, uint8_t format, uint8_t length) = 0;
  // Fills the four identifier bytes, up to 64 data bytes, the format and the length.
  virtual int Can_receive(uint8_t* id, uint8_t* data, uint8_t* format, uint8_t* length) = 0;
  virtual int Quit_can() = 0;
};

}  // namespace vornix::lmusb
