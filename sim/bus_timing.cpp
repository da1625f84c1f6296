#include "sim/bus_timing.h"

#include <algorithm>

namespace vornix::sim {

int64_t FrameDurationUs(const CanFrame& frame, bool fd, const LinkConfig& link) {
  const int64_t n = std::min<int>(frame.length, kMaxFrameData);
  const bool extended = frame.format == kExtendedFormat;
  const int64_t nominal = std::max<uint32_t>(1, link.nominalBitrate);
  if (link.kind == LinkKind::kSerial) return ((n + 5) * 10 * 1000000 + nominal - 1) / nominal;  // 8N1
  if (!fd) {
    // SOF, identifier, control, data, CRC, ACK, EOF and interframe space.
    const int64_t bits = (extended ? 67 : 47) + 8 * n;
    return (bits * 1000000 + nominal - 1) / nominal;
  }
  // Arbitration and the frame's end at the nominal rate; control, data and
  // the longer CRC at the data rate.
  const int64_t data = link.dataBitrate ? link.dataBitrate : nominal;
  const int64_t slowBits = (extended ? 33 : 14) + 13;
  const int64_t fastBits = 9 + 8 * n + (n > 16 ? 26 : 22);
  return (slowBits * 1000000 + nominal - 1) / nominal + (fastBits * 1000000 + data - 1) / data;
}

}  // namespace vornix::sim
