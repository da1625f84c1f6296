#pragma once
// Serves the bench on a SocketCAN interface (CAN FD when the interface takes
// it) until `stop` is set. False with `error` when the kernel has no CAN or
// the interface cannot be bound.

#include <atomic>
#include <string>

#include "sim/simulated_bus.h"

struct canfd_frame;

namespace vornix::sim {

bool ServeSocketCan(const std::string& interface, const BenchConfig& config, const std::atomic<bool>& stop,
                    std::string& error);

// Conversions between the kernel's frame record and the bench's frame.
CanFrame FromSocketCan(const canfd_frame& in);
canfd_frame ToSocketCan(const CanFrame& in, bool fd);

}  // namespace vornix::sim
