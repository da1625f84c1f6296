#pragma once
// The standalone bench's wait between its rounds: until the tool's side has
// something for the servos, the bench's next frame falls due, or a tenth of a
// second passes so that a stop request is seen.

#include "sim/simulated_bus.h"

namespace vornix::sim {

// True when `fd` has something to read.
bool WaitForToolOrNextFrame(int fd, const SimulatedBus& bus);

}  // namespace vornix::sim
