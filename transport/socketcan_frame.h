#pragma once
// Frames to and from the kernel's SocketCAN frame records.

#include <linux/can.h>

#include <cstddef>

#include "transport/frame.h"

namespace vornix {

// Fills `out` for sending; returns the byte count to write: CAN_MTU for a
// classic frame (at most 8 data bytes), CANFD_MTU for an FD frame.
size_t ToSocketCan(const CanFrame& frame, bool fd, canfd_frame& out);

// A record read from the socket (`size` bytes); false for what is not a data
// frame (remote or error frames, short reads).
bool FromSocketCan(const canfd_frame& in, size_t size, CanFrame& frame, bool& fd);

}  // namespace vornix
