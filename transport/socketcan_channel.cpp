/*
 * Carries CAN frames over one non-blocking raw socket bound to a named interface. Open fills a
 * local descriptor and stores it in `socket_` only once the bind has succeeded, so the other calls
 * see either a usable socket or -1. A read that finds the link gone leaves its errno in
 * `readError_`, and the next WaitForReceive reports it as a lost link; only a successful Open
 * clears it again.
 */
#include "transport/socketcan_channel.h"

#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "transport/socketcan_frame.h"

namespace vornix {
namespace {
constexpr std::chrono::milliseconds kSendTimeout{100};
constexpr std::chrono::microseconds kQueueFullPause{200};
}  // namespace

bool SocketCanChannel::Open(const CanChannelConfig& config) {
  Close();
  // The name must leave room for the terminating zero in `ifr_name`: with IFNAMSIZ at 16, 15
  // characters pass and 16 are refused rather than cut to another interface's name.
  if (interface_.empty() || interface_.size() >= IFNAMSIZ) return false;
  const int s = ::socket(PF_CAN, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, CAN_RAW);
  if (s < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, interface_.c_str(), IFNAMSIZ - 1);
  if (::ioctl(s, SIOCGIFINDEX, &request) != 0) {
    ::close(s);
    return false;
  }
  sockaddr_can address{};
  address.can_family = AF_CAN;
  address.can_ifindex = request.ifr_ifindex;
  fdCapable_ = false;
  if (config.fd) {
    ifreq mtu{};
    std::strncpy(mtu.ifr_name, interface_.c_str(), IFNAMSIZ - 1);
    const int on = 1;
    // FD needs both an MTU of CANFD_MTU and the socket option. Failing either does not fail Open:
    // the channel works for classic frames and Send refuses FD ones.
    fdCapable_ = ::ioctl(s, SIOCGIFMTU, &mtu) == 0 && mtu.ifr_mtu == int(CANFD_MTU) &&
                 ::setsockopt(s, SOL_CAN_RAW, CAN_RAW_FD_FRAMES, &on, sizeof on) == 0;
  }
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(s);
    return false;
  }
  socket_ = s;
  readError_ = 0;
  return true;
}

void SocketCanChannel::Close() {
  if (socket_ < 0) return;
  ::close(socket_);
  socket_ = -1;
}

bool SocketCanChannel::Send(const CanFrame& frame, bool fd) {
  if (socket_ < 0 || (fd && !fdCapable_)) return false;
  canfd_frame record;
  const size_t size = ToSocketCan(frame, fd, record);
  // A full queue (a burst of upgrade frames, each sent once) is waited out
  // for up to the send time-out; any other error counts as not sent.
  const auto deadline = std::chrono::steady_clock::now() + kSendTimeout;
  for (;;) {
    if (::write(socket_, &record, size) == ssize_t(size)) return true;
    if (errno != ENOBUFS && errno != EAGAIN) return false;
    // Cut to whole milliseconds, so with 0.6 ms left this is 0 and the frame counts as not sent.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // The socket's own buffer says when it has room; the device queue does
    // not, so ENOBUFS waits a moment before the next try.
    pollfd writable{socket_, POLLOUT, 0};
    if (errno == EAGAIN) ::poll(&writable, 1, int(left.count()));
    else std::this_thread::sleep_for(kQueueFullPause);
  }
}

bool SocketCanChannel::Receive(CanFrame& frame, bool& fd) {
  if (socket_ < 0) return false;
  canfd_frame record;
  for (;;) {
    const ssize_t n = ::read(socket_, &record, sizeof record);
    // Receive itself only says false, as it does for an empty socket, so the errno is kept for
    // WaitForReceive to tell the two apart.
    if (n < 0 && IsLinkLostError(errno)) readError_ = errno;
    if (n <= 0) return false;
    // Remote and error frames are skipped here, so false means that nothing is left to read, not
    // that one record was unusable.
    if (FromSocketCan(record, size_t(n), frame, fd)) return true;
  }
}

WaitOutcome SocketCanChannel::WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout,
                                             std::string& cause) {
  // Checked before the poll, because the failed read has already taken the error off the socket
  // and a poll might then simply wait.
  if (readError_ != 0) {
    cause = ReadErrorCause(readError_);
    return WaitOutcome::kLinkLost;
  }
  const WaitOutcome outcome = WaitReadable(socket_, wake, timeout, cause);
  int error = 0;
  socklen_t size = sizeof error;
  if (outcome == WaitOutcome::kLinkLost && ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error)
    cause = ReadErrorCause(error);  // ENETDOWN says more than POLLERR
  return outcome;
}

std::unique_ptr<CanChannel> SocketCanProvider::Create(const std::string& name, const std::string& argument) {
  if (name != "socketcan") return nullptr;
  return std::make_unique<SocketCanChannel>(argument);
}

bool SocketCanAvailable() {
  const int s = ::socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW);
  if (s < 0) return false;
  ::close(s);
  return true;
}

}  // namespace vornix
