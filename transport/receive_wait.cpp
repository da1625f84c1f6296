#include "transport/receive_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "transport/timer_slack.h"

namespace vornix {
namespace {

timespec ToTimespec(std::chrono::microseconds timeout) {
  const auto us = std::max<int64_t>(0, timeout.count());
  return timespec{time_t(us / 1000000), long(us % 1000000) * 1000};
}

// An eventfd hands its whole count to one read.
void DrainEventFd(int fd) {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
}

}  // namespace

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) ::close(fd_);
}

void WakeSignal::Raise() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

void WakeSignal::Clear() { DrainEventFd(fd_); }

WaitOutcome WakeSignal::Sleep(std::chrono::microseconds timeout) const {
  UseBusTimerSlack();
  pollfd waiting{fd_, POLLIN, 0};
  const timespec limit = ToTimespec(timeout);
  return ::ppoll(&waiting, 1, &limit, nullptr) > 0 ? WaitOutcome::kWoken : WaitOutcome::kTimedOut;
}

WaitOutcome WaitReadable(int fd, const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause,
                         int extra) {
  UseBusTimerSlack();
  pollfd waiting[3] = {{wake.Descriptor(), POLLIN, 0}, {fd, POLLIN, 0}, {extra, POLLIN, 0}};
  const timespec limit = ToTimespec(timeout);
  const int n = ::ppoll(waiting, extra >= 0 ? 3 : 2, &limit, nullptr);
  if (n < 0) return errno == EINTR ? WaitOutcome::kTimedOut : (cause = ReadErrorCause(errno), WaitOutcome::kLinkLost);
  if (n == 0) return WaitOutcome::kTimedOut;
  if (waiting[0].revents != 0) return WaitOutcome::kWoken;
  if (extra >= 0 && waiting[2].revents != 0) DrainEventFd(extra);
  const short link = waiting[1].revents;
  if (link & (POLLHUP | POLLERR | POLLNVAL)) {
    // A hung-up tty also reports POLLIN, for ever: only bytes still waiting count.
    int waitingBytes = 0;
    if ((link & POLLIN) && ::ioctl(fd, FIONREAD, &waitingBytes) == 0 && waitingBytes > 0) return WaitOutcome::kReady;
    cause = (link & POLLHUP)   ? "设备已拔出或对方已关闭连接 (POLLHUP)"
            : (link & POLLERR) ? "输入输出错误 (POLLERR)"
                               : "连接已被关闭 (POLLNVAL)";
    return WaitOutcome::kLinkLost;
  }
  return WaitOutcome::kReady;
}

// What a lost link's error means to the user; the system's text for the rest.
std::string ErrorInWords(int error) {
  switch (error) {
    case EIO:
      return "输入输出错误";
    case ENODEV:
    case ENXIO:
      return "设备已拔出";
    case ENETDOWN:
      return "接口已关闭";
    case EBADF:
      return "连接已被关闭";
    case EPIPE:
      return "对方已关闭连接";
    default:
      return std::strerror(error);
  }
}

std::string ReadErrorCause(int error) {
  const char* name = strerrorname_np(error);
  const std::string code = name ? std::string(name) : "errno " + std::to_string(error);
  return ErrorInWords(error) + " (" + code + ")";
}

bool IsLinkLostError(int error) {
  switch (error) {
    case EIO:
    case ENODEV:
    case ENXIO:
    case ENETDOWN:
    case EBADF:
    case EPIPE:
      return true;
    default:
      return false;
  }
}

}  // namespace vornix
