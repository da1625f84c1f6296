#include "ops/one_key_test.h"

#include "ops/servo_commands.h"
#include "rx/status_reply.h"
#include "servo/replies.h"

namespace vornix {
namespace {

// How long the blocking form waits between looks at the ring.
constexpr int kRingLookMs = 2;

// The rotation test's commands, sent straight to the servo.
class DirectHost : public RotationTestHost {
 public:
  DirectHost(const OpContext& context, int servo, MotionState& motion)
      : context_(context), servo_(servo), motion_(motion) {}
  void CommandStop() override { Command(MotionDirection::Stopped); }
  void CommandReverse() override { Command(MotionDirection::Reverse); }
  void StopStatusStream() override { SendAnglePrint(context_, servo_, false); }
  void StartLockTests() override { lockTestsDue = true; }
  void DirectionJudged(uint8_t) override {}
  void SensorJudged(uint8_t, std::string_view) override {}

  void Command(MotionDirection direction) {
    motion_ = {direction, 0};
    SendMotion(context_, servo_, direction);
  }
  bool lockTestsDue = false;

 private:
  const OpContext& context_;
  int servo_;
  MotionState& motion_;
};

}  // namespace

uint8_t OverallVerdict(uint8_t direction, uint8_t sensor, uint8_t lockPlus, uint8_t lockMinus) {
  return direction == kPass && sensor == kPass && lockPlus == kPass && lockMinus == kPass ? kPass : kFail;
}

void TakeRotationFigures(const RotationTest& test, OneKeyTestRecord& record) {
  record.direction = test.DirectionVerdict();
  record.sensor = test.SensorVerdict();
  record.rFwd = test.ForwardResult();
  record.rRev = test.ReverseResult();
  record.nFwd = test.ForwardSamples();
  record.nRev = test.ReverseSamples();
  record.stillTurning = test.StillTurningAfterStop();
}

OneKeyTestRecord RunOneKeyTest(const OpContext& context, int servo, int rotationTimeoutMs) {
  OneKeyTestRecord record;
  record.servo = servo;
  MotionState motion;
  DirectHost host(context, servo, motion);
  RotationTest test(motion, host);
  ReceiveState& ring = context.bus.Receive();
  ring.DiscardUnread();
  test.Begin();
  host.Command(MotionDirection::Forward);
  SendAnglePrint(context, servo, true);
  const int64_t deadline = context.clock.NowUs() + int64_t(rotationTimeoutMs) * 1000;
  while (test.OneKeyTestRunning() && context.clock.NowUs() < deadline && context.Sleep(kRingLookMs)) {
    FrameRecord frame;
    while (test.OneKeyTestRunning() && ring.TakeOldest(frame)) {
      if (frame.id[0] != servo || !IsStatusReply(frame) || frame.data[0] != opcode::kAnglePrint) continue;
      test.Step(DecodeStatusReply(frame).header.position);
    }
  }
  test.Expire();  // nothing when the test ended by itself
  TakeRotationFigures(test, record);
  if (context.Cancelled()) {
    host.Command(MotionDirection::Stopped);  // a cancelled test leaves no servo turning
    record.overall = kFail;
    return record;
  }
  const int64_t lockStart = context.clock.NowUs();
  const LockReading plus = RunLockTest(context, servo, LockTarget::Plus178);
  const int64_t waited = (context.clock.NowUs() - lockStart) / 1000;
  if (waited < op_policy::kLockSequenceMs) context.Sleep(int(op_policy::kLockSequenceMs - waited));
  const LockReading minus = RunLockTest(context, servo, LockTarget::Minus178);
  record.lockPlus = plus.verdict;
  record.lockMinus = minus.verdict;
  record.anglePlus = plus.angle;
  record.angleMinus = minus.angle;
  record.overall = OverallVerdict(record.direction, record.sensor, record.lockPlus, record.lockMinus);
  return record;
}

}  // namespace vornix
