#include "session/id_change_sequence.h"

#include <cstdio>

#include "ops/field_ranges.h"
#include "ops/op_texts.h"
#include "servo/commands.h"

namespace vornix {
namespace {

// A command-frame answer under the identifier `servo`.
bool FromServo(const LastRxFrame& frame, int servo) {
  return frame.format == kStandardFormat && frame.id[0] == servo && frame.id[1] == 0;
}

}  // namespace

bool IdChangeSequence::Start(int servo, int newId, int64_t nowUs) {
  result_ = {};
  result_.servoId = servo;
  cancelled_ = false;
  ReceiveState& ring = session_.Bus().Receive();
  ring.SetRxSeen(0);
  if (!IsAcceptableNewId(newId)) {
    result_.refused = true;
    events_.Message(op_texts::kBadNewId);
    return false;
  }
  if (!ServoAddressable(servo, events_)) {
    result_.refused = true;
    return false;
  }
  if (!session_.BeginSequence(servo)) return false;
  session_.OnCancel([this] { Cancel(); });
  session_.Ring().Take(RingUser::IdChange);
  newId_ = newId;
  session_.Bus().SendFrame(SetIdRequest(servo, newId));
  step_ = Step::Requesting;
  dueUs_ = nowUs + int64_t(op_policy::kIdChangeAnswerMs) * 1000;
  return true;
}

void IdChangeSequence::Tick(int64_t nowUs) {
  if (step_ == Step::Idle || nowUs < dueUs_) return;
  FrameBus& bus = session_.Bus();
  ReceiveState& ring = bus.Receive();
  dueUs_ = nowUs + int64_t(op_policy::kIdChangeAnswerMs) * 1000;
  if (step_ == Step::Requesting) {
    // The servo's answer carries the code to send back; whatever came last is used.
    const LastRxFrame answer = ring.CopyLast();
    // From here only a frame that arrives after the confirmation counts: the
    // first answer's seen flag once made a lost confirmation look received.
    ring.SetRxSeen(0);
    bus.SendFrame(SetIdConfirm(session_.SequenceServo(), newId_,
                               {answer.data[2], answer.data[3], answer.data[4], answer.data[5]}));
    step_ = Step::Confirming;
    return;
  }
  if (step_ == Step::Confirming) {
    // The servo now answers under its new ID.
    if (!ring.RxSeen() || !FromServo(ring.CopyLast(), newId_)) return Finish();
    ring.SetRxSeen(0);
    bus.SendFrame(DeviceInfoQuery(newId_));
    step_ = Step::Querying;
    return;
  }
  const LastRxFrame info = ring.CopyLast();
  if (ring.RxSeen() && FromServo(info, newId_) && info.length > 0 && info.data[0] == opcode::kDeviceInfo) {
    result_.confirmed = true;
    result_.servoId = newId_;
    char text[16];
    std::snprintf(text, sizeof text, "%02x.%02x.%02x.%02x", info.data[4], info.data[5], info.data[6], info.data[7]);
    result_.versionText = text;
    ring.SetRxSeen(0);
  }
  if (result_.confirmed) events_.Status(op_texts::kIdChanged);
  Finish();
}

void IdChangeSequence::Cancel() {
  if (step_ == Step::Idle) return;
  // Ended by its link rather than by the user: a failure, not a cancel.
  result_.linkFailed = session_.SequenceLinkFault() != ServoSession::LinkFault::kNone;
  cancelled_ = !result_.linkFailed;
  Finish();
}

void IdChangeSequence::Finish() {
  step_ = Step::Idle;
  session_.Ring().Give(RingUser::IdChange);
  session_.EndSequence();
}

IdChangeResult ChangeServoId(ServoSession& session, int servo, int newId, OpEvents& events, const CancelToken* cancel) {
  IdChangeSequence change(session, events);
  if (change.Start(servo, newId, session.Clock().NowUs())) {
    constexpr int kLookMs = 50;  // only for the cancel: the change reads the ring at its steps
    RunToEnd(change, session, cancel, kLookMs);
  }
  return change.Result();
}

}  // namespace vornix
