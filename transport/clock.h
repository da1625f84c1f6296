#pragma once
// The process-wide time-stamp clock and the spinning wait.

#include <cstdint>

namespace vornix {

// Microseconds since the first time stamp taken anywhere in the process.
int64_t elapsed_us();

// Waits by spinning on the monotonic counter; never sleeps or yields.
void busy_wait_us(uint32_t microseconds);

}  // namespace vornix
