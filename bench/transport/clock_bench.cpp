// The pacing busy wait spins: the processor time it takes is about its wall
// time. A figure, not a test: on a loaded machine the spinning thread shares
// its core, so its processor time is anything up to the wall time.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "transport/clock.h"

int main() {
  using namespace std::chrono;
  for (uint32_t us : {1'000u, 20'000u, 200'000u}) {
    const auto wallStart = steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    vornix::busy_wait_us(us);
    const double wallUs = double(duration_cast<microseconds>(steady_clock::now() - wallStart).count());
    const double cpuUs = double(std::clock() - cpuStart) * 1e6 / CLOCKS_PER_SEC;
    std::printf("busy_wait_us(%u): wall %.0f us, processor %.0f us (%.0f %%)\n", us, wallUs, cpuUs,
                100.0 * cpuUs / wallUs);
  }
}
