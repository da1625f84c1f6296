#pragma once
// For the session's sequences without a bench: an adapter that takes every
// frame (the log shows what went out) until told to refuse, and the servo
// answers a test stores in the ring by hand.

#include <cstdint>
#include <vector>

#include "tests/support/frame_records.h"
#include "transport/frame_bus.h"

namespace vornix {

// A millisecond in the ring's microsecond stamps.
inline constexpr int64_t kMs = 1000;

// Writes down every frame handed to it, taken or refused.
class TakingAdapter : public FrameAdapter {
 public:
  bool AdapterTransmit(const CanFrame& frame) override {
    tried.push_back(frame);
    return !refuse;
  }
  std::vector<CanFrame> tried;
  bool refuse = false;
};

// The angle reply: opcode 38, the count shifted left by four, low byte first.
inline CanFrame AngleAnswer(int servo, int counts) {
  const auto raw = uint16_t(int16_t(counts * 16));
  return Frame(uint32_t(servo), {0x38, uint8_t(raw), uint8_t(raw >> 8), 0, 0, 0, 0, 0});
}

// The whole identity in one final segment: "V1".
inline CanFrame IdentityAnswer(int servo) { return Frame(uint32_t(servo), {0xF0, 0x80, 'V', '1', 0, 0, 0, 0}); }

}  // namespace vornix
