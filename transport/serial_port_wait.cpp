#include "transport/serial_port_wait.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

#include "transport/timer_slack.h"

namespace vornix {
namespace {

enum : uint32_t { kWakeTag = 0, kPortTag = 1 };

bool Add(int epoll, int fd, uint32_t tag, uint32_t events) {
  epoll_event event{};
  event.events = events;
  event.data.u32 = tag;
  return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

void SerialPortWait::Watch(int fd) {
  Stop();
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) return;
  // Edge-triggered: the port is not asked again while no byte came. The
  // wake-up signal stays level-triggered: raised, it ends every wait until cleared.
  if (!Add(epoll_, fd, kPortTag, EPOLLIN | EPOLLET)) return Stop();
  port_ = fd;
}

void SerialPortWait::Stop() {
  if (epoll_ >= 0) ::close(epoll_);
  epoll_ = -1;
  port_ = -1;
  hungUp_ = false;
  wake_ = nullptr;
  wakeFd_ = -1;
}

bool SerialPortWait::Registered(const WakeSignal& wake) {
  if (&wake == wake_ && wake.Descriptor() == wakeFd_) return true;
  if (wakeFd_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, wakeFd_, nullptr);
  wake_ = nullptr;
  wakeFd_ = -1;
  if (!Add(epoll_, wake.Descriptor(), kWakeTag, EPOLLIN)) return false;
  wake_ = &wake;
  wakeFd_ = wake.Descriptor();
  return true;
}

WaitOutcome SerialPortWait::Wait(int fd, const WakeSignal& wake, std::chrono::microseconds timeout,
                                 std::string& cause) {
  if (fd < 0 || fd != port_ || hungUp_ || !Registered(wake)) return WaitReadable(fd, wake, timeout, cause);
  UseBusTimerSlack();
  const auto us = std::max<int64_t>(0, timeout.count());
  const timespec limit{time_t(us / 1000000), long(us % 1000000) * 1000};
  epoll_event ready[2];
  const int n = ::epoll_pwait2(epoll_, ready, 2, &limit, nullptr);
  if (n < 0 && errno == EINTR) return WaitOutcome::kTimedOut;
  if (n < 0) return WaitReadable(fd, wake, timeout, cause);
  uint32_t port = 0;
  for (int i = 0; i < n; ++i) {
    // The port's edge may go with it: the caller reads before it waits again.
    if (ready[i].data.u32 == kWakeTag) return WaitOutcome::kWoken;
    port = ready[i].events;
  }
  if (n == 0) return WaitOutcome::kTimedOut;
  if ((port & (EPOLLHUP | EPOLLERR)) == 0) return WaitOutcome::kReady;
  // The poll says whether bytes still wait and in what words.
  hungUp_ = true;
  return WaitReadable(fd, wake, std::chrono::microseconds(0), cause);
}

}  // namespace vornix
