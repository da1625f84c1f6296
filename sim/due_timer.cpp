#include "sim/due_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

namespace vornix::sim {

DueTimer::DueTimer() : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

DueTimer::~DueTimer() {
  if (fd_ >= 0) ::close(fd_);
}

void DueTimer::SetIn(int64_t inUs) {
  // An all-zero time would disarm it: "at once" is one nanosecond.
  const int64_t ns = inUs > 0 ? inUs * 1000 : 1;
  const itimerspec when{{0, 0}, {time_t(ns / 1000000000), long(ns % 1000000000)}};
  ::timerfd_settime(fd_, 0, &when, nullptr);
}

void DueTimer::Disarm() {
  const itimerspec never{};
  ::timerfd_settime(fd_, 0, &never, nullptr);
}

}  // namespace vornix::sim
