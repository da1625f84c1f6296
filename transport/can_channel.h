#pragma once
// One CAN or CAN FD channel on a bus: what the adapter library layers run on
// when no vendor library answers them (a SocketCAN interface, the simulated
// servo bench). Frames go out and come in whole; only the wait blocks.

#include <algorithm>
#include <memory>
#include <string>

#include "transport/frame.h"
#include "transport/receive_waiter.h"

namespace vornix {

struct CanChannelConfig {
  bool fd = false;  // CAN FD frames allowed
  uint32_t nominalBitrate = 1000000;
  uint32_t dataBitrate = 0;  // FD data phase; 0 when not FD
};

class CanChannel : public ReceiveWaiter {
 public:
  virtual ~CanChannel() = default;
  virtual bool Open(const CanChannelConfig& config) = 0;
  virtual void Close() = 0;
  // Puts one frame on the bus; `fd` marks a CAN FD frame (up to 64 bytes).
  virtual bool Send(const CanFrame& frame, bool fd) = 0;
  // Takes the oldest received frame, if any; returns at once.
  virtual bool Receive(CanFrame& frame, bool& fd) = 0;
  // A channel that cannot say when a frame comes sleeps a little.
  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string&) override {
    return wake.Sleep(std::min(timeout, kShortSleep));
  }
  static constexpr std::chrono::microseconds kShortSleep{1000};
};

// Makes channels by name, for example "socketcan" with argument "can0", or
// "bench" with a bench configuration path; null when the name is unknown.
class CanChannelProvider {
 public:
  virtual ~CanChannelProvider() = default;
  virtual std::unique_ptr<CanChannel> Create(const std::string& name, const std::string& argument) = 0;
};

}  // namespace vornix
