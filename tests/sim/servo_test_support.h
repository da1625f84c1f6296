#pragma once
// A servo on a bench of its own, driven by hand: frames in, answers out, and
// a clock that moves only when the test says so.

#include <algorithm>
#include <memory>
#include <vector>

#include "sim/simulated_servo.h"

namespace vornix::sim::test {

inline CanFrame Command(uint32_t id, std::initializer_list<uint8_t> bytes) {
  return CanFrame::Make(id, kStandardFormat, bytes);
}
inline CanFrame RegisterFrame(uint32_t identifier, std::vector<uint8_t> bytes) {
  CanFrame f = CanFrame::Make(identifier, kExtendedFormat, {});
  f.length = uint8_t(bytes.size());
  std::copy(bytes.begin(), bytes.end(), f.data.begin());
  return f;
}
inline std::vector<uint8_t> Bytes(const CanFrame& f) { return {f.data.begin(), f.data.begin() + f.length}; }

// The `RegisterId` of a register frame from the tool: bit 8 set, write in bit 7.
inline uint32_t RegisterIdentifier(uint8_t servo, bool write, uint8_t reg, uint8_t sub) {
  return uint32_t(servo & 0x7F) | (write ? 0x80u : 0u) | 0x100u | uint32_t(reg) << 16 | uint32_t(sub & 0x1F) << 24;
}

struct HandDrivenServo {
  // A link of 64 bytes is CAN FD here.
  explicit HandDrivenServo(ServoConfig c = {}, int maxFrameData = kClassicFrameData) : config(std::move(c)) {
    servo = std::make_unique<SimulatedServo>(config, ServoLink{maxFrameData, maxFrameData > kClassicFrameData});
  }
  std::vector<CanFrame> Send(const CanFrame& frame) {
    std::vector<TimedFrame> replies;
    servo->OnFrame(frame, now, replies);
    std::vector<CanFrame> out;
    for (const auto& r : replies) out.push_back(r.frame);
    return out;
  }
  // Polls the stream every millisecond for `us`, as a receive loop would.
  std::vector<CanFrame> StreamFor(int64_t us) {
    std::vector<TimedFrame> frames;
    for (const int64_t end = now + us; now < end;) {
      now = std::min(end, now + 1000);
      servo->StreamUntil(now, frames);
    }
    std::vector<CanFrame> out;
    for (const auto& f : frames) out.push_back(f.frame);
    return out;
  }
  // Lets time pass without looking at the stream.
  void Wait(int64_t us) { StreamFor(us); }

  ServoConfig config;
  std::unique_ptr<SimulatedServo> servo;
  int64_t now = 1000;
};

// The fields of an 8-byte status header, unpacked as the tool reads them.
struct StatusFields {
  int status, p, v, i, f;
};
inline StatusFields Unpack(const CanFrame& frame) {
  uint64_t x = 0;
  for (int k = 0; k < 8; ++k) x |= uint64_t(frame.data[k]) << (8 * k);
  auto signed12 = [](uint64_t raw) { return raw > 2047 ? int(raw) - 4096 : int(raw); };
  return {int((x >> 8) & 0xFF), int((x >> 16) & 0xFFF), signed12((x >> 28) & 0xFFF), signed12((x >> 40) & 0xFFF),
          int((x >> 52) & 0xFFF)};
}

}  // namespace vornix::sim::test
