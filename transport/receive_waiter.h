#pragma once
// Something the receive thread can wait on between receives: a channel, or a
// library layer that runs on one.

#include <chrono>
#include <string>

#include "transport/receive_wait.h"

namespace vornix {

class ReceiveWaiter {
 public:
  virtual ~ReceiveWaiter() = default;
  // Returns once a receive may find a frame, `wake` is raised, `timeout`
  // passes or the link is lost (with `cause` set).
  virtual WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) = 0;
};

}  // namespace vornix
