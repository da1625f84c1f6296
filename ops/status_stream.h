#pragma once
// A servo's status stream read for a while: each status frame of that servo
// decoded as it arrives. Whoever switched the stream on switches it off.

#include <functional>

#include "ops/op_context.h"
#include "rx/status_reply.h"

namespace vornix {

struct StreamedStatus {
  int64_t timeUs = 0;  // the process clock when the frame was taken
  DecodedStatus status;
};

// Runs for `durationMs` of the context's clock, until cancelled or until the
// link is lost; returns how many status frames were handed on. The frames come in batches, each
// ended by `onBatchEnd` (when given), the moment to show them.
int ReadStatusStream(const OpContext& context, int servo, int durationMs,
                     const std::function<void(const StreamedStatus&)>& onStatus,
                     const std::function<void()>& onBatchEnd = {});

}  // namespace vornix
