#include "session/one_key_test_sequence.h"

#include <limits>

#include "rx/status_reply.h"
#include "servo/replies.h"

namespace vornix {

OneKeyTestSequence::OneKeyTestSequence(ServoSession& session, OneKeyTestView& view)
    : session_(session), view_(view), rotation_(session.Motion(), *this), identity_(session), lock_(session) {}

bool OneKeyTestSequence::Start(int servo, std::string versionShown, int rotationTimeoutMs, int64_t nowUs) {
  if (!session_.BeginSequence(servo)) return false;
  session_.OnCancel([this] { Cancel(); });
  record_ = OneKeyTestRecord{};
  record_.servo = servo;
  record_.versionShown = std::move(versionShown);
  cancelled_ = false;
  locksDue_ = false;
  rotationTimeoutMs_ = rotationTimeoutMs;
  rotation_.Begin();  // the last unit's results are gone even when this one does not answer
  phase_ = Phase::Identity;
  identity_.Start(servo, nowUs);
  return true;
}

void OneKeyTestSequence::StartTurning(int64_t nowUs) {
  const int servo = record_.servo;
  session_.SendMotion(servo, MotionDirection::Forward);
  // The test reads this servo's stream: whoever streamed before stops first.
  if (session_.StreamOwner() != servo) {
    if (std::optional<int> other = session_.StreamOwner()) session_.SendStream(*other, false, false);
    session_.SendStream(servo, true, true);
    view_.StreamChanged();
  }
  phase_ = Phase::Turning;
  rotationDeadlineUs_ = nowUs + int64_t(rotationTimeoutMs_) * 1000;
}

void OneKeyTestSequence::Step(int position) {
  if (OneKeyTestRunning()) rotation_.Step(position);
}

void OneKeyTestSequence::StopStatusStream() {
  if (session_.StreamOwner() != record_.servo) return;
  session_.SendStream(record_.servo, false, false);
  view_.StreamChanged();
}

void OneKeyTestSequence::StartLockTests() { locksDue_ = true; }

int64_t OneKeyTestSequence::NextTickUs() const {
  switch (phase_) {
    case Phase::Identity:
      return identity_.NextTickUs();
    case Phase::Turning:
      return locksDue_ ? 0 : rotationDeadlineUs_;
    case Phase::LockPlus:
    case Phase::LockMinus:
      return lock_.NextTickUs();
    case Phase::LockPause:
      return lockPlusStartUs_ + int64_t(op_policy::kLockSequenceMs) * 1000;
    case Phase::Idle:
      break;
  }
  return std::numeric_limits<int64_t>::max();
}

void OneKeyTestSequence::Tick(int64_t nowUs) {
  if (phase_ == Phase::Identity) {
    identity_.Tick(nowUs);
    if (identity_.Running()) return;
    const IdentityAnswer& answer = identity_.Answer();
    if (!answer.answered) {
      record_.noAnswer = true;  // nothing turned, nothing locked: it fails now
      rotation_.Abort();
      return Finish(false);
    }
    record_.version = IdentityTextUtf8(answer.text);
    view_.IdentityReported(record_.servo, answer.text);
    return StartTurning(nowUs);
  }
  if (phase_ == Phase::Turning && nowUs >= rotationDeadlineUs_) rotation_.Expire();  // on to the locks
  if (phase_ == Phase::Turning && locksDue_) {
    locksDue_ = false;
    phase_ = Phase::LockPlus;
    lockPlusStartUs_ = nowUs;
    lock_.Start(record_.servo, LockTarget::Plus178, nowUs);
    return;
  }
  if (phase_ == Phase::LockPlus) {
    lock_.Tick(nowUs);
    if (!lock_.Running()) {
      TakeLockReading();
      phase_ = Phase::LockPause;
    }
  }
  if (phase_ == Phase::LockPause && nowUs >= NextTickUs()) {
    phase_ = Phase::LockMinus;
    lock_.Start(record_.servo, LockTarget::Minus178, nowUs);
    return;
  }
  if (phase_ == Phase::LockMinus) {
    lock_.Tick(nowUs);
    if (lock_.Running()) return;
    TakeLockReading();
    Finish(false);
  }
}

void OneKeyTestSequence::TakeLockReading() {
  const LockReading& reading = lock_.Reading();
  const bool plus = lock_.Target() == LockTarget::Plus178;
  (plus ? record_.lockPlus : record_.lockMinus) = reading.verdict;
  (plus ? record_.anglePlus : record_.angleMinus) = reading.angle;
  view_.LockJudged(lock_.Target(), reading);
}

void OneKeyTestSequence::Cancel() {
  if (phase_ == Phase::Idle) return;
  const bool asking = phase_ == Phase::Identity;
  identity_.Cancel();
  rotation_.Abort();
  // Only what the test set going is stopped (a turning half that timed out
  // leaves the servo turning); nothing else goes out, nothing at all while
  // the unit is still asked for its identity.
  if (!asking && session_.Turning()) session_.SendMotion(record_.servo, MotionDirection::Stopped);
  if (!asking) StopStatusStream();
  lock_.Cancel();
  // Ended by its link rather than by the user: a failure, not a cancel.
  record_.linkFailed = session_.SequenceLinkFault() != ServoSession::LinkFault::kNone;
  Finish(!record_.linkFailed);
}

void OneKeyTestSequence::Finish(bool cancelled) {
  cancelled_ = cancelled;
  record_.cancelled = cancelled;
  TakeRotationFigures(rotation_, record_);
  record_.overall = cancelled || record_.linkFailed
                        ? kFail
                        : OverallVerdict(record_.direction, record_.sensor, record_.lockPlus, record_.lockMinus);
  phase_ = Phase::Idle;
  session_.EndSequence();
}

OneKeyTestRecord RunOneKeyTest(ServoSession& session, int servo, const CancelToken* cancel, int rotationTimeoutMs) {
  OneKeyTestView shown;  // the command line shows the record at the end
  OneKeyTestSequence test(session, shown);
  ReceiveState& ring = session.Bus().Receive();
  ring.DiscardUnread();
  if (!test.Start(servo, {}, rotationTimeoutMs, session.Clock().NowUs())) return {};
  constexpr int kRingLookMs = 2;
  RunToEnd(test, session, cancel, kRingLookMs, [&] {
    FrameRecord frame;
    while (test.OneKeyTestRunning() && ring.TakeOldest(frame)) {
      if (frame.id[0] != servo || !IsStatusReply(frame) || frame.data[0] != opcode::kAnglePrint) continue;
      test.Step(DecodeStatusReply(frame).header.position);
    }
  });
  OneKeyTestRecord record = test.Record();
  if (test.Cancelled()) record.overall = kFail;
  return record;
}

}  // namespace vornix
