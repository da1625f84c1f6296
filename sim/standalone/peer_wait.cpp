#include "sim/standalone/peer_wait.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "transport/timer_slack.h"

namespace vornix::sim {
namespace {
constexpr int64_t kLongestWaitUs = 100000;
// A pty whose other side nobody holds reports a hang-up at once, again and
// again: the bench then only looks in now and then.
constexpr int64_t kNobodyThereUs = 20000;
}  // namespace

bool WaitForToolOrNextFrame(int fd, const SimulatedBus& bus) {
  UseBusTimerSlack();
  const int64_t us = std::min(bus.UntilNextFrameUs(), kLongestWaitUs);
  const timespec timeout{time_t(us / 1000000), long(us % 1000000) * 1000};
  pollfd waiting{fd, POLLIN, 0};
  if (ppoll(&waiting, 1, &timeout, nullptr) <= 0) return false;
  if (waiting.revents & POLLIN) return true;
  std::this_thread::sleep_for(std::chrono::microseconds(std::min(us, kNobodyThereUs)));
  return false;
}

}  // namespace vornix::sim
