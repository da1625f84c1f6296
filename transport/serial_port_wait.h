#pragma once
// The receive wait of an open serial port. The port and the wake-up signal
// stay in one epoll set for the whole connection, so a wait is one call that
// sleeps until one of them is ready and, woken, asks only the port whether
// bytes came; a poll instead registers with both, asks both before it sleeps
// and again after, and unregisters, on every wait: at a thousand frames a
// second per servo, a wait per frame.

#include <chrono>
#include <string>

#include "transport/receive_wait.h"

namespace vornix {

class SerialPortWait {
 public:
  SerialPortWait() = default;
  ~SerialPortWait() { Stop(); }
  SerialPortWait(const SerialPortWait&) = delete;
  SerialPortWait& operator=(const SerialPortWait&) = delete;

  // From now on waits on the open port `fd` (a new connection). Should the
  // set not be made, every wait polls the port as WaitReadable does.
  void Watch(int fd);
  // The port is about to close: nothing is watched any more.
  void Stop();

  // What WaitReadable(fd, wake, timeout, cause) returns, for the port
  // watched: until bytes come, `wake` is raised or `timeout` passes; a
  // hang-up or an error gives kLinkLost with `cause`, bytes still waiting
  // first. The port counts as ready when bytes came since the last wait
  // returned, so the caller reads until a read leaves the port empty before
  // it waits again (bytes that came before that read return the next wait at
  // once, for a read that finds nothing). `wake` is registered on its first
  // wait and is to live as long as the connection (the receive thread's own
  // does). Another descriptor is simply polled.
  WaitOutcome Wait(int fd, const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause);

 private:
  bool Registered(const WakeSignal& wake);

  int epoll_ = -1;
  int port_ = -1;
  // A hung-up port says so only once here; the poll says it on every wait.
  bool hungUp_ = false;
  const WakeSignal* wake_ = nullptr;  // registered with its descriptor wakeFd_
  int wakeFd_ = -1;
};

}  // namespace vornix
