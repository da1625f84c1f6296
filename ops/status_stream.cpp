#include "ops/status_stream.h"

#include "ops/servo_commands.h"
#include "servo/commands.h"
#include "servo/replies.h"
#include "transport/clock.h"

namespace vornix {
namespace {
// How long the stream waits between looks at the ring; the ring holds what
// arrives meanwhile.
constexpr int kRingLookMs = 2;
}  // namespace

int StreamStatus(const OpContext& context, int servo, int durationMs,
                 const std::function<void(const StreamedStatus&)>& onStatus) {
  ReceiveState& ring = context.bus.Receive();
  ring.DiscardUnread();
  SendAnglePrint(context, servo, true);
  int count = 0;
  const int64_t end = context.clock.NowUs() + int64_t(durationMs) * 1000;
  while (context.clock.NowUs() < end && context.Sleep(kRingLookMs)) {
    FrameRecord frame;
    while (ring.TakeOldest(frame)) {
      if (frame.id[0] != servo || !IsStatusReply(frame) || frame.data[0] != opcode::kAnglePrint) continue;
      onStatus({elapsed_us(), DecodeStatusReply(frame)});
      ++count;
    }
  }
  SendAnglePrint(context, servo, false);
  return count;
}

}  // namespace vornix
