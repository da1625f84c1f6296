#pragma once
// A servo's status stream for a while: switched on, each status frame of that
// servo decoded as it arrives, switched off again.

#include <functional>

#include "ops/op_context.h"
#include "rx/status_reply.h"

namespace vornix {

struct StreamedStatus {
  int64_t timeUs = 0;  // the process clock when the frame was taken
  DecodedStatus status;
};

// Runs for `durationMs` of the context's clock, or until cancelled; returns
// how many status frames were handed on. The frames come in batches, each
// ended by `onBatchEnd` (when given), the moment to show them.
int StreamStatus(const OpContext& context, int servo, int durationMs,
                 const std::function<void(const StreamedStatus&)>& onStatus,
                 const std::function<void()>& onBatchEnd = {});

}  // namespace vornix
