#include "ops/lock_test.h"

#include <cstdlib>

#include "ops/op_texts.h"
#include "servo/commands.h"
#include "servo/replies.h"

namespace vornix {

uint8_t LockVerdict(std::optional<int> angle, LockTarget target) {
  const int goal = target == LockTarget::Plus178 ? kLockTargetCounts : -kLockTargetCounts;
  return angle && std::abs(*angle - goal) < kLockTolerance ? 1 : 2;
}

LockReading RunLockTest(const OpContext& context, int servo, LockTarget target) {
  FrameBus& bus = context.bus;
  ReceiveState& ring = bus.Receive();
  bus.SendFrame(target == LockTarget::Plus178 ? PositionLockPlus178(servo) : PositionLockMinus178(servo));
  context.Sleep(op_policy::kLockSettleMs);
  ring.DiscardUnread();
  bus.SendFrame(AngleQuery(servo));
  context.Sleep(op_policy::kAngleAnswerMs);
  LockReading reading;
  FrameRecord frame;
  while (ring.TakeOldest(frame)) {
    // Only the locked servo's answer counts: another servo's angle says nothing about it.
    if (reading.angle || frame.id[0] != servo) continue;
    reading.angle = AngleReply(frame);
  }
  reading.verdict = LockVerdict(reading.angle, target);
  return reading;
}

}  // namespace vornix
