#include "session/factory_sequence.h"

#include "ops/field_ranges.h"
#include "ops/op_texts.h"
#include "servo/replies.h"

namespace vornix {

bool FactoryExchangeSequence::Start(FactoryOperation operation, int servo, int64_t nowUs) {
  if (!ServoAddressable(servo, events_) || !session_.BeginSequence(servo)) return false;
  session_.OnCancel([this] { Cancel(); });
  session_.Ring().Take(RingUser::FactoryExchange);
  operation_ = operation;
  result_ = {};
  result_.servoId = servo;
  session_.Bus().SendFrame(FactoryPrepare(servo));
  step_ = Step::Preparing;
  dueUs_ = nowUs + int64_t(op_policy::kFactoryPrepareMs) * 1000;
  return true;
}

void FactoryExchangeSequence::Tick(int64_t nowUs) {
  if (step_ == Step::Idle || nowUs < dueUs_) return;
  FrameBus& bus = session_.Bus();
  ReceiveState& ring = bus.Receive();
  const int servo = session_.SequenceServo();
  FrameRecord frame;
  switch (step_) {
    case Step::Preparing:
      bus.SendFrame(FactoryCodeQuery(servo));
      step_ = Step::AskingCode;
      dueUs_ = nowUs + int64_t(op_policy::kFactoryCodeMs) * 1000;
      return;
    case Step::AskingCode:
      while (ring.TakeOldest(frame)) {
        if (std::optional<FactoryCode> reply = FactoryCodeReply(frame)) {
          code_ = *reply;
          result_.success = true;
        }
      }
      bus.SendFrame(Save() ? FactorySave(servo, code_) : FactoryRestore(servo, code_));
      step_ = Step::Exchanging;
      dueUs_ = nowUs + int64_t(op_policy::kFactoryDoneMs) * 1000;
      return;
    case Step::Exchanging:
      while (ring.TakeOldest(frame)) {
        if (IsFactoryDoneReply(frame)) {
          result_.servoId = frame.id[0];
          result_.success = true;
        }
      }
      session_.Ring().Give(RingUser::FactoryExchange);
      if (!result_.success) {
        events_.Status(Save() ? op_texts::kFactorySaveFailed : op_texts::kFactoryRestoreFailed);
        return Finish();
      }
      events_.Status(Save() ? op_texts::kFactorySaved : op_texts::kFactoryRestored);
      step_ = Step::Pausing;
      dueUs_ = nowUs + int64_t(op_policy::kFactoryRescanPauseMs) * 1000;
      return;
    case Step::Pausing:
      return Finish();
    case Step::Idle:
      return;
  }
}

void FactoryExchangeSequence::Cancel() {
  if (step_ == Step::Idle) return;
  // Ended by its link rather than by the user: a failure, not a cancel.
  result_.linkFailed = session_.SequenceLinkFault() != ServoSession::LinkFault::kNone;
  result_.cancelled = !result_.linkFailed;
  if (step_ != Step::Pausing) {
    result_.success = false;
    session_.Ring().Give(RingUser::FactoryExchange);
    events_.Status(Save() ? op_texts::kFactorySaveFailed : op_texts::kFactoryRestoreFailed);
  }
  Finish();
}

void FactoryExchangeSequence::Finish() {
  step_ = Step::Idle;
  session_.EndSequence();
}

FactoryResult RunFactoryExchange(ServoSession& session, FactoryOperation operation, int servo, FactoryCode& code,
                                 OpEvents& events, const CancelToken* cancel) {
  FactoryExchangeSequence exchange(session, code, events);
  if (!exchange.Start(operation, servo, session.Clock().NowUs())) {
    FactoryResult refused;
    refused.servoId = servo;
    return refused;
  }
  constexpr int kLookMs = 50;  // only for the cancel: the exchange reads the ring at its steps
  RunToEnd(exchange, session, cancel, kLookMs);
  return exchange.Result();
}

}  // namespace vornix
