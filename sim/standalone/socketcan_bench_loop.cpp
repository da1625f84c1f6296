/*
 * Joins a raw CAN socket to a simulated bus and keeps frames moving both ways until told to stop.
 * The socket is created, its interface looked up, CAN FD requested and the address bound, in that
 * order; whether the kernel accepted the CAN FD option decides how the bus is opened. Each round
 * waits, hands at most one received frame to the bus, then writes out all the bus has ready.
 */
#include "sim/standalone/socketcan_bench_loop.h"

#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/standalone/peer_wait.h"

namespace vornix::sim {

CanFrame FromSocketCan(const canfd_frame& in) {
  CanFrame out;
  const bool extended = (in.can_id & CAN_EFF_FLAG) != 0;
  const uint32_t id = in.can_id & (extended ? CAN_EFF_MASK : CAN_SFF_MASK);
  // The identifier is stored lowest byte first: 0x123 becomes 23 01 00 00.
  for (int i = 0; i < 4; ++i) out.id[i] = uint8_t(id >> (8 * i));
  out.format = extended ? kExtendedFormat : kStandardFormat;
  // The limit also bounds the copy below, whatever length the record claims.
  out.length = std::min<uint8_t>(in.len, kMaxFrameData);
  std::copy(in.data, in.data + out.length, out.data.begin());
  return out;
}

canfd_frame ToSocketCan(const CanFrame& in, bool fd) {
  canfd_frame out{};
  const uint32_t id = in.Identifier();
  out.can_id = in.format == kExtendedFormat ? (id & CAN_EFF_MASK) | CAN_EFF_FLAG : id & CAN_SFF_MASK;
  // A classic frame is written as the shorter CAN_MTU record, which has room for 8 data bytes, so
  // a longer length is cut to 8.
  out.len = std::min<uint8_t>(in.length, fd ? CANFD_MAX_DLEN : CAN_MAX_DLEN);
  if (fd) out.flags = CANFD_BRS;
  std::copy(in.data.begin(), in.data.begin() + out.len, out.data);
  return out;
}

bool ServeSocketCan(const std::string& interface, const BenchConfig& config, const std::atomic<bool>& stop,
                    std::string& error) {
  const int s = socket(PF_CAN, SOCK_RAW, CAN_RAW);
  if (s < 0) {
    error = std::string("SocketCAN is not available on this machine (socket(PF_CAN): ") + std::strerror(errno) + ")";
    return false;
  }
  ifreq request{};
  // The record starts zeroed and its last byte is never written, so the name stays terminated even
  // when it is cut.
  std::strncpy(request.ifr_name, interface.c_str(), IFNAMSIZ - 1);
  if (ioctl(s, SIOCGIFINDEX, &request) < 0) {
    error = "no CAN interface " + interface + ": " + std::strerror(errno);
    close(s);
    return false;
  }
  const int on = 1;
  const bool fdLink = setsockopt(s, SOL_CAN_RAW, CAN_RAW_FD_FRAMES, &on, sizeof on) == 0;
  sockaddr_can address{};
  address.can_family = AF_CAN;
  address.can_ifindex = request.ifr_ifindex;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
    error = "cannot bind " + interface + ": " + std::strerror(errno);
    close(s);
    return false;
  }
  SimulatedBus bus(config);
  LinkConfig link;
  link.kind = fdLink ? LinkKind::kCanFd : LinkKind::kClassicCan;
  bus.Open(link);
  while (!stop.load()) {
    if (WaitForToolOrNextFrame(s, bus)) {
      canfd_frame in{};
      const ssize_t got = read(s, &in, sizeof in);
      // The size read tells the two kinds apart; both records begin with the same layout, so one
      // buffer serves both. Any other result, including -1 when nothing could be read, is dropped.
      if (got == CAN_MTU || got == CANFD_MTU) bus.Send(FromSocketCan(in), got == CANFD_MTU);
    }
    CanFrame frame;
    bool fd = false;
    while (bus.Receive(frame, fd)) {
      const canfd_frame out = ToSocketCan(frame, fd);
      const ssize_t written = write(s, &out, fd ? CANFD_MTU : CAN_MTU);
      (void)written;  // a full transmit queue loses the frame, as a busy bus would
    }
  }
  close(s);
  return true;
}

}  // namespace vornix::sim
