#include "ops/status_stream.h"

#include <algorithm>
#include <chrono>

#include "servo/commands.h"
#include "servo/replies.h"
#include "transport/clock.h"

namespace vornix {
namespace {
// After a batch the stream lets the link gather the next one for this long,
// so a fast stream costs one wake-up and one print per batch, not per frame.
constexpr int kBatchGatherMs = 20;
// The longest wait on the ring before the stream looks at its end and its cancel.
constexpr int64_t kLongestRingWaitUs = 50000;

bool IsStreamedStatus(const FrameRecord& frame, int servo) {
  return frame.id[0] == servo && IsStatusReply(frame) && frame.data[0] == opcode::kAnglePrint;
}
}  // namespace

int ReadStatusStream(const OpContext& context, int servo, int durationMs,
                     const std::function<void(const StreamedStatus&)>& onStatus,
                     const std::function<void()>& onBatchEnd) {
  ReceiveState& ring = context.bus.Receive();
  const auto wanted = [servo](const FrameRecord& frame) { return IsStreamedStatus(frame, servo); };
  // This thread reads the link itself in its waits, so while it gathers a
  // batch the frames wait in the link and the batch costs one wake-up.
  const BorrowedTurn reading(context.bus.Turn());
  int count = 0;
  const int64_t end = context.clock.NowUs() + int64_t(durationMs) * 1000;
  for (int64_t now = context.clock.NowUs(); now < end && !context.Cancelled() && !context.bus.LinkLossPending();
       now = context.clock.NowUs()) {
    if (!context.bus.WaitForFrame(std::chrono::microseconds(std::min(end - now, kLongestRingWaitUs)), wanted)) continue;
    FrameRecord frame;
    int batch = 0;
    while (ring.TakeOldest(frame)) {
      if (!wanted(frame)) continue;
      onStatus({elapsed_us(), DecodeStatusReply(frame)});
      ++batch;
    }
    count += batch;
    if (batch > 0 && onBatchEnd) onBatchEnd();
    // One sleep, which a cancel wakes at once.
    context.Sleep(int(std::min<int64_t>(kBatchGatherMs, (end - context.clock.NowUs()) / 1000)));
  }
  return count;
}

}  // namespace vornix
