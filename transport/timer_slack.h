#pragma once
// A timed wait on Linux may end up to the thread's timer slack late, 50 us by
// default. On a thread that paces the bus that lateness is added to every
// frame, so the waits that do set the calling thread's slack to 1 us.

namespace vornix {

inline constexpr unsigned long kBusTimerSlackNs = 1000;

// Sets the calling thread's timer slack to kBusTimerSlackNs; the system call
// is made once per thread.
void UseBusTimerSlack();

}  // namespace vornix
