#pragma once
// How long a frame occupies the wire: enough of a bit-time model to make
// throughput figures mean something (stuff bits are left out).

#include <cstdint>

#include "transport/frame.h"

namespace vornix::sim {

enum class LinkKind { kClassicCan, kCanFd, kSerial };

struct LinkConfig {
  LinkKind kind = LinkKind::kClassicCan;
  uint32_t nominalBitrate = 1000000;  // CAN arbitration rate, or the serial baud rate
  uint32_t dataBitrate = 0;           // CAN FD data phase; 0 = the nominal rate

  int MaxFrameData() const { return kind == LinkKind::kClassicCan ? kClassicFrameData : kMaxFrameData; }
};

// Microseconds from the first bit of the frame to the end of its interframe space.
int64_t FrameDurationUs(const CanFrame& frame, bool fd, const LinkConfig& link);

}  // namespace vornix::sim
