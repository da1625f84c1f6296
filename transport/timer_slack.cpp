/*
 * Sets a thread's timer slack once, trying again only after a refusal.
 */
#include "transport/timer_slack.h"

#include <sys/prctl.h>

namespace vornix {

void UseBusTimerSlack() {
  thread_local bool set = false;
  if (set) return;
  set = prctl(PR_SET_TIMERSLACK, kBusTimerSlackNs) == 0;
}

}  // namespace vornix
