#pragma once
// A SocketCAN interface (for example can0) as a CAN channel: a non-blocking
// raw socket waited on with poll, CAN FD frames when asked for and the interface's MTU allows them.
// The interface's bit rates are set by the system (ip link), not here.

#include <memory>
#include <string>

#include "transport/can_channel.h"

namespace vornix {

class SocketCanChannel : public CanChannel {
 public:
  explicit SocketCanChannel(std::string interfaceName) : interface_(std::move(interfaceName)) {}
  ~SocketCanChannel() override { Close(); }
  bool Open(const CanChannelConfig& config) override;
  void Close() override;
  // False when not sent, a full transmit queue (ENOBUFS) included.
  bool Send(const CanFrame& frame, bool fd) override;
  bool Receive(CanFrame& frame, bool& fd) override;
  // Waits on the socket; an interface that went down (ENETDOWN) is a lost link.
  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override;

 private:
  std::string interface_;
  int socket_ = -1;
  bool fdCapable_ = false;  // the interface's MTU takes FD frames
  int readError_ = 0;       // the errno of a read that found the link gone
};

// Makes "socketcan" channels; the argument is the interface name.
class SocketCanProvider : public CanChannelProvider {
 public:
  std::unique_ptr<CanChannel> Create(const std::string& name, const std::string& argument) override;
};

// True when this kernel can make CAN sockets at all.
bool SocketCanAvailable();

}  // namespace vornix
