#include "session/lock_test_sequence.h"

#include "ops/op_texts.h"
#include "servo/commands.h"
#include "servo/replies.h"

namespace vornix {

void LockTestSequence::Start(int servo, LockTarget target, int64_t nowUs) {
  servo_ = servo;
  target_ = target;
  reading_ = {};
  cancelled_ = false;
  session_.Bus().SendFrame(target == LockTarget::Plus178 ? PositionLockPlus178(servo) : PositionLockMinus178(servo));
  step_ = Step::Settling;
  dueUs_ = nowUs + int64_t(op_policy::kLockSettleMs) * 1000;
}

void LockTestSequence::Tick(int64_t nowUs) {
  if (step_ == Step::Idle || nowUs < dueUs_) return;
  ReceiveState& ring = session_.Bus().Receive();
  if (step_ == Step::Settling) {
    // From here to the answer the ring is this test's: the dispatcher would take the reply.
    session_.Ring().Take(RingUser::LockTest);
    ring.DiscardUnread();
    session_.Bus().SendFrame(AngleQuery(servo_));
    step_ = Step::Answering;
    dueUs_ = nowUs + int64_t(op_policy::kAngleAnswerMs) * 1000;
    return;
  }
  FrameRecord frame;
  while (ring.TakeOldest(frame)) {
    // Only the locked servo's answer counts: another servo's angle says nothing about it.
    if (reading_.angle || frame.id[0] != servo_) continue;
    reading_.angle = AngleReply(frame);
  }
  reading_.verdict = LockVerdict(reading_.angle, target_);
  session_.Ring().Give(RingUser::LockTest);
  step_ = Step::Idle;
}

void LockTestSequence::Cancel() {
  if (step_ == Step::Idle) return;
  session_.Ring().Give(RingUser::LockTest);
  reading_ = {};
  // Ended by its link rather than by the user: no angle came, so the lock failed.
  reading_.linkFailed = session_.SequenceLinkFault() != ServoSession::LinkFault::kNone;
  if (reading_.linkFailed) reading_.verdict = LockVerdict(std::nullopt, target_);
  cancelled_ = !reading_.linkFailed;
  step_ = Step::Idle;
}

}  // namespace vornix
