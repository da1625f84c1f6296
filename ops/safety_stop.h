#pragma once
// Stopping what the tool set going: before the adapter is let go, and the
// "全部停止" of every listed servo.

#include <optional>
#include <vector>

#include "ops/op_context.h"

namespace vornix {

// What the tool last set a servo doing.
struct ServoActivity {
  int servo = 0;
  bool turning = false;             // forward or reverse was the last motion command
  std::optional<int> streamTarget;  // where the running status stream was started (0: every servo)
};

// The two-frame speed stop to a turning servo and the stream off where a
// stream runs; nothing when the servo was left idle.
void SendSafetyStop(const OpContext& context, const ServoActivity& activity);

// Speed stop and stream off to each servo, then stream off to every servo (ID 0).
void StopAll(const OpContext& context, const std::vector<int>& servos);

}  // namespace vornix
