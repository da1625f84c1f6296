#pragma once
// Serves the bench on a serial link in SerialFrames until `stop` is set.

#include <atomic>

#include "sim/simulated_bus.h"

namespace vornix::sim {

void ServeSerial(int fd, SimulatedBus& bus, const std::atomic<bool>& stop);

}  // namespace vornix::sim
