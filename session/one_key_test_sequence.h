#pragma once
// The one-key production test of one servo as a sequence: the servo's
// identity first (a unit that does not tell it fails at once), the rotation
// test on its status stream, then the lock tests at +178 and -178 degrees
// (the second 2300 ms after the first began), and the overall verdict. The
// servo, and every value the test's own frames carry, are fixed when it
// starts: a selection changed or a field made unreadable meanwhile cannot
// split the test over two servos or stop its safety frames.
//
// The status frames come in through Step: the window's dispatcher feeds them,
// the command line's blocking form reads them from the ring itself.

#include <string>
#include <string_view>

#include "ops/one_key_test.h"
#include "rx/rotation_test.h"
#include "session/identity_query_sequence.h"
#include "session/lock_test_sequence.h"

namespace vornix {

// What the front end shows of a running test; called as each result comes.
class OneKeyTestView {
 public:
  virtual ~OneKeyTestView() = default;
  virtual void DirectionJudged(uint8_t /*verdict*/) {}
  // Without figures (a time-out) `text` is empty.
  virtual void SensorJudged(uint8_t /*verdict*/, std::string_view /*text*/) {}
  virtual void LockJudged(LockTarget /*target*/, const LockReading& /*reading*/) {}
  // The unit told its identity (raw bytes, as the identity decoder keeps them).
  virtual void IdentityReported(int /*servo*/, std::string_view /*bytes*/) {}
  // The session's stream owner changed (the window shows it on 1019).
  virtual void StreamChanged() {}
};

class OneKeyTestSequence : public Sequence, public RotationStepSink, private RotationTestHost {
 public:
  OneKeyTestSequence(ServoSession& session, OneKeyTestView& view);

  // Begins the session's sequence on `servo` with its identity query; once
  // it answered: forward, then the servo's stream on (another servo's stream
  // is switched off first; a stream of this servo is left on). False, sending
  // nothing, while another sequence runs. `versionShown`: the version text the
  // front end shows for the servo, kept beside what the unit reports.
  bool Start(int servo, std::string versionShown, int rotationTimeoutMs, int64_t nowUs);
  void Tick(int64_t nowUs) override;
  void Cancel() override;
  bool Running() const override { return phase_ != Phase::Idle; }
  int64_t NextTickUs() const override;

  // A status frame of the servo under test, while the turning half runs.
  // When it ends the turning half, the next step is due at once.
  bool OneKeyTestRunning() const override { return phase_ == Phase::Turning && rotation_.OneKeyTestRunning(); }
  void Step(int position) override;

  const RotationTest& Rotation() const { return rotation_; }
  const OneKeyTestRecord& Record() const { return record_; }
  bool Cancelled() const { return cancelled_; }

 private:
  enum class Phase { Idle, Identity, Turning, LockPlus, LockPause, LockMinus };

  // The unit answered: the turning half begins.
  void StartTurning(int64_t nowUs);

  void CommandStop() override { session_.SendMotion(record_.servo, MotionDirection::Stopped); }
  void CommandReverse() override { session_.SendMotion(record_.servo, MotionDirection::Reverse); }
  void StopStatusStream() override;
  void StartLockTests() override;
  void DirectionJudged(uint8_t verdict) override { view_.DirectionJudged(verdict); }
  void SensorJudged(uint8_t verdict, std::string_view text) override { view_.SensorJudged(verdict, text); }
  void TakeLockReading();
  void Finish(bool cancelled);

  ServoSession& session_;
  OneKeyTestView& view_;
  RotationTest rotation_;
  IdentityQuerySequence identity_;
  LockTestSequence lock_;
  Phase phase_ = Phase::Idle;
  int rotationTimeoutMs_ = 0;
  int64_t rotationDeadlineUs_ = 0;
  int64_t lockPlusStartUs_ = 0;
  bool locksDue_ = false;  // the turning half has ended: the +178 lock goes out at the next tick
  OneKeyTestRecord record_;
  bool cancelled_ = false;
};

// The blocking form, for the command line: the test runs to its end on the
// session's clock, reading the stream from the ring every 2 ms; `cancel`
// (Ctrl+C) cancels it.
OneKeyTestRecord RunOneKeyTest(ServoSession& session, int servo, const CancelToken* cancel,
                               int rotationTimeoutMs = op_policy::kRotationTimeoutMs);

}  // namespace vornix
