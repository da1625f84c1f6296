#pragma once
// A CAN or CAN FD channel whose bus is the simulated servo bench, so the
// adapter library layers can run against servos that do not exist.

#include "sim/simulated_bus.h"
#include "transport/can_channel.h"

namespace vornix::sim {

class BenchChannel : public CanChannel {
 public:
  explicit BenchChannel(const BenchConfig& config, SimulatedBus::Clock clock = SimulatedBus::SteadyMicroseconds)
      : bus_(config, std::move(clock)) {}

  bool Open(const CanChannelConfig& config) override;
  void Close() override { bus_.Close(); }
  bool Send(const CanFrame& frame, bool fd) override { return bus_.Send(frame, fd); }
  bool Receive(CanFrame& frame, bool& fd) override { return bus_.Receive(frame, fd); }
  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string&) override {
    return bus_.WaitForFrame(wake, timeout);
  }

  SimulatedBus& Bus() { return bus_; }

 private:
  SimulatedBus bus_;
};

}  // namespace vornix::sim
