#include "sim/serial_frame_codec.h"

#include <algorithm>

namespace vornix::sim {
namespace {

constexpr uint8_t kStart = 0xA5;
constexpr size_t kHeader = 4;

uint8_t Sum(const uint8_t* bytes, size_t count) {
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = uint8_t(sum + bytes[i]);
  return sum;
}

}  // namespace

std::vector<uint8_t> EncodeSerialFrame(const CanFrame& frame) {
  const uint8_t n = std::min<uint8_t>(frame.length, kMaxFrameData);
  std::vector<uint8_t> out(kHeader + n + 1);
  out[0] = kStart;
  out[1] = frame.id[0];
  out[2] = frame.id[1];
  out[3] = n;
  std::copy(frame.data.begin(), frame.data.begin() + n, out.begin() + kHeader);
  out[kHeader + n] = Sum(out.data(), kHeader + n);
  return out;
}

void SerialFrameDecoder::Feed(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    buffer_.push_back(bytes[i]);
    for (;;) {
      if (!buffer_.empty() && buffer_[0] != kStart) {
        Resync();
        continue;
      }
      if (buffer_.size() < kHeader) break;
      const size_t n = buffer_[3];
      if (n > size_t(kMaxFrameData)) {
        Resync();
        continue;
      }
      if (buffer_.size() < kHeader + n + 1) break;
      if (Sum(buffer_.data(), kHeader + n) != buffer_[kHeader + n]) {
        Resync();
        continue;
      }
      if (ready_.size() < kMaxPending) {
        CanFrame frame;
        frame.id[0] = buffer_[1];
        frame.id[1] = buffer_[2];
        frame.length = uint8_t(n);
        std::copy(buffer_.begin() + kHeader, buffer_.begin() + kHeader + n, frame.data.begin());
        ready_.push_back(frame);
      }
      buffer_.clear();
      break;
    }
  }
}

// Drops the byte at the front and looks for the next start byte.
void SerialFrameDecoder::Resync() {
  auto next = std::find(buffer_.begin() + 1, buffer_.end(), kStart);
  buffer_.erase(buffer_.begin(), next);
}

bool SerialFrameDecoder::Take(CanFrame& frame) {
  if (ready_.empty()) return false;
  frame = ready_.front();
  ready_.pop_front();
  return true;
}

}  // namespace vornix::sim
