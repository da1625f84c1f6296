#include "transport/op_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "transport/cancel_token.h"
#include "transport/timer_slack.h"

namespace vornix {

int64_t OpClock::NowUs() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() * speedUp_;
}

bool OpClock::SleepMs(int ms, const CancelToken& cancel) const {
  UseBusTimerSlack();
  const auto realUs = std::chrono::microseconds(std::max(0, ms) * int64_t(1000) / speedUp_);
  return cancel.SleepUntil(std::chrono::steady_clock::now() + realUs);
}

void OpClock::SleepMs(int ms) const {
  UseBusTimerSlack();
  if (ms > 0) std::this_thread::sleep_for(std::chrono::microseconds(int64_t(ms) * 1000 / speedUp_));
}

}  // namespace vornix
