#pragma once
// The framing of one frame on the "485" serial link:
// A5, identifier byte 0, identifier byte 1, length n, n data bytes, and the
// 8-bit sum of all bytes before it. Only the two low identifier bytes travel.

#include <array>
#include <cstddef>
#include <cstdint>

#include "transport/frame.h"

namespace vornix {

inline constexpr uint8_t kSerialFrameStart = 0xA5;
inline constexpr int kSerialFrameOverhead = 5;
// The sender's buffer is 128 bytes, so at most 123 data bytes go out.
inline constexpr int kSerialFrameSendBuffer = 128;
// Room for a frame with 64 data bytes; the receiver accepts 0..63.
inline constexpr int kSerialFrameAssembly = 69;
inline constexpr int kSerialQueueEntries = 64;

uint8_t SerialFrameChecksum(const uint8_t* bytes, size_t count);

// Writes the frame for `frame` into `out`; returns its length (n + 5).
size_t BuildSerialFrame(const CanFrame& frame, std::array<uint8_t, kSerialFrameSendBuffer>& out);

// Complete frames whose checksum matched, as assembled. Holds at most 63:
// unlike the receive ring, a full queue drops the newest frame.
class SerialFrameQueue {
 public:
  using Entry = std::array<uint8_t, kSerialFrameAssembly>;
  bool Full() const { return (writeIndex_ + 1) % kSerialQueueEntries == readIndex_; }
  bool Empty() const { return writeIndex_ == readIndex_; }
  int Count() const { return (writeIndex_ + kSerialQueueEntries - readIndex_) % kSerialQueueEntries; }
  // False when the queue was full and the entry was dropped.
  bool Push(const Entry& entry);
  bool Take(Entry& out);

 private:
  std::array<Entry, kSerialQueueEntries> entries_{};
  int writeIndex_ = 0;
  int readIndex_ = 0;
};

// Assembles frames byte by byte across reads. After a dropped frame it starts
// over with the next byte; it never searches the dropped bytes for a start byte.
class SerialFrameDecoder {
 public:
  explicit SerialFrameDecoder(SerialFrameQueue& queue) : queue_(queue) {}
  void Feed(uint8_t byte);
  void Feed(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) Feed(bytes[i]);
  }

 private:
  enum State : uint8_t { kHeader = 0, kData = 2, kChecksum = 3 };
  SerialFrameQueue& queue_;
  SerialFrameQueue::Entry assembly_{};
  uint8_t position_ = 0;
  uint8_t state_ = kHeader;
};

// The frame a queue entry carries: identifier bytes 0 and 1, length and data;
// the format is the receive buffer's own, so it is left as it is.
void SerialEntryToFrame(const SerialFrameQueue::Entry& entry, CanFrame& buffer);

}  // namespace vornix
