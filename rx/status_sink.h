#pragma once
// Where the receive dispatcher hands every status header it decoded, besides
// the telemetry: the live plots, while they are open.

#include "rx/status_reply.h"

namespace vornix {

class StatusSink {
 public:
  virtual ~StatusSink() = default;
  virtual void OnStatus(int servoId, const StatusHeader& header) = 0;
};

}  // namespace vornix
