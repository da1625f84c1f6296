#include "transport/serial_frame.h"

#include <algorithm>
#include <cstring>

namespace vornix {

uint8_t SerialFrameChecksum(const uint8_t* bytes, size_t count) {
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = uint8_t(sum + bytes[i]);
  return sum;
}

size_t BuildSerialFrame(const CanFrame& frame, std::array<uint8_t, kSerialFrameSendBuffer>& out) {
  const uint8_t n = std::min<uint8_t>(frame.length, kMaxFrameData);
  out[0] = kSerialFrameStart;
  out[1] = frame.id[0];
  out[2] = frame.id[1];
  out[3] = n;
  std::memcpy(&out[4], frame.data.data(), n);
  out[4 + n] = SerialFrameChecksum(out.data(), 4 + n);
  return size_t(n) + kSerialFrameOverhead;
}

bool SerialFrameQueue::Push(const Entry& entry) {
  if (Full()) return false;
  entries_[writeIndex_] = entry;
  writeIndex_ = (writeIndex_ + 1) % kSerialQueueEntries;
  return true;
}

bool SerialFrameQueue::Take(Entry& out) {
  if (Empty()) return false;
  out = entries_[readIndex_];
  readIndex_ = (readIndex_ + 1) % kSerialQueueEntries;
  return true;
}

void SerialFrameDecoder::Feed(uint8_t byte) {
  assembly_[position_++] = byte;
  const uint8_t n = assembly_[3];
  switch (state_) {
    case kHeader:
      if (position_ == 1 && byte != kSerialFrameStart) {
        position_ = 0;
      } else if (position_ == 4) {
        if (n == 0) {
          state_ = kChecksum;
        } else if (n >= kMaxFrameData) {
          position_ = 0;  // no room for it: the four bytes are dropped
        } else {
          state_ = kData;
        }
      }
      break;
    case kData:
      if (position_ == n + 4) state_ = kChecksum;
      break;
    case kChecksum:
      if (position_ == n + 5) {
        if (SerialFrameChecksum(assembly_.data(), n + 4) == assembly_[n + 4]) queue_.Push(assembly_);
        assembly_.fill(0);
      }
      state_ = kHeader;
      position_ = 0;
      break;
  }
}

void SerialEntryToFrame(const SerialFrameQueue::Entry& entry, CanFrame& buffer) {
  buffer.id = {entry[1], entry[2], 0, 0};
  buffer.length = entry[3];
  std::memcpy(buffer.data.data(), &entry[4], buffer.length);
}

}  // namespace vornix
