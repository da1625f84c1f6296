/*
 * Converts between CanFrame and the kernel's record, using `canfd_frame` for both kinds because a
 * classic record has the same layout at its start. The byte count tells them apart: CAN_MTU for
 * classic, CANFD_MTU for FD.
 */
#include "transport/socketcan_frame.h"

#include <algorithm>
#include <cstring>

#include "transport/can_fd_length.h"

namespace vornix {

size_t ToSocketCan(const CanFrame& frame, bool fd, canfd_frame& out) {
  // Clearing the whole record also supplies the FD padding: 9 data bytes go out as 12, the last
  // three zero.
  out = canfd_frame{};
  const bool extended = frame.format == kExtendedFormat;
  out.can_id = extended ? (frame.Identifier() & CAN_EFF_MASK) | CAN_EFF_FLAG : frame.Identifier() & CAN_SFF_MASK;
  if (fd) {
    // The bus carries only the FD lengths: the data is padded with zeros up to the next one.
    out.len = CanFdCodeBytes(CanFdLengthCode(std::min<uint8_t>(frame.length, kMaxFrameData)));
    out.flags = CANFD_BRS;
    std::memcpy(out.data, frame.data.data(), std::min<uint8_t>(frame.length, kMaxFrameData));
    return CANFD_MTU;
  }
  out.len = std::min<uint8_t>(frame.length, kClassicFrameData);
  std::memcpy(out.data, frame.data.data(), out.len);
  return CAN_MTU;
}

bool FromSocketCan(const canfd_frame& in, size_t size, CanFrame& frame, bool& fd) {
  if (size != CAN_MTU && size != CANFD_MTU) return false;
  if (in.can_id & (CAN_RTR_FLAG | CAN_ERR_FLAG)) return false;
  fd = size == CANFD_MTU;
  const bool extended = in.can_id & CAN_EFF_FLAG;
  const uint32_t id = in.can_id & (extended ? CAN_EFF_MASK : CAN_SFF_MASK);
  // Identifier bytes are stored lowest first: 0x123 becomes 23 01 00 00.
  for (int i = 0; i < 4; ++i) frame.id[i] = uint8_t(id >> (8 * i));
  frame.format = extended ? kExtendedFormat : kStandardFormat;
  frame.length = std::min<uint8_t>(in.len, fd ? kMaxFrameData : kClassicFrameData);
  std::memcpy(frame.data.data(), in.data, frame.length);
  return true;
}

}  // namespace vornix
