#pragma once
// The framing of one frame on the RS-485 link, as a servo reads and writes it:
// A5, identifier low byte, identifier high byte, length n, n data bytes, and
// the sum of all bytes before it modulo 256.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "transport/frame.h"

namespace vornix::sim {

std::vector<uint8_t> EncodeSerialFrame(const CanFrame& frame);

// Takes bytes as they arrive and gives whole frames with a good sum. Bytes
// before a start byte are skipped; a frame with a bad sum, or announcing more
// than 64 data bytes, is dropped and the search starts again after its start byte.
class SerialFrameDecoder {
 public:
  static constexpr size_t kMaxPending = 256;  // frames kept until taken; more are dropped

  void Feed(const uint8_t* bytes, size_t count);
  bool Take(CanFrame& frame);

 private:
  void Resync();

  std::vector<uint8_t> buffer_;
  std::deque<CanFrame> ready_;
};

}  // namespace vornix::sim
