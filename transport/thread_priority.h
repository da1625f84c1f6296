#pragma once
// The receive thread runs above normal where the system allows it. A lower
// nice value needs the right to it; a short time slice any user may ask for,
// and it is what makes the difference on a busy machine: a thread that wakes
// with a slice shorter than the running one's takes the CPU at once, while a
// thread with the default slice waits until the busy thread's next scheduler
// tick (4 ms at 250 Hz).

#include <cstdint>

namespace vornix {

// The shortest slice the scheduler grants.
inline constexpr uint64_t kShortSliceNs = 100000;

// Lowers the calling thread's nice value by `niceSteps` where allowed and
// asks for kShortSliceNs; whatever the system refuses is silently left.
void RaiseThisThread(int niceSteps);

// While `on`, the calling thread has kShortSliceNs; off, the default slice
// again (for a thread that reads the link for a while in the receive thread's place).
void UseShortSlice(bool on);

// The calling thread's time slice as the scheduler keeps it (0 when it cannot be read).
uint64_t ThisThreadSliceNs();

}  // namespace vornix
